#include "app/StartLink.h"

#include "mixes/MixPlayer.h"
#include "screens/LoadingScreen.h"

void OpenStartLinksAsMixes() {
    LoadingScreen::openStartLink = [](const std::string& link) { MixPlayer::Instance()->Launch(link); };
}
