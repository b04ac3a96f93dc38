#include "app/StartLink.h"

#include <memory>
#include <string>

#include "foundation/LaunchRequest.h"
#include "mixes/MixLink.h"
#include "mixes/MixPlayer.h"
#include "platform/runtime/Host.h"
#include "screens/LoadingScreen.h"

void OpenStartLinksAsMixes() {
    LoadingScreen::launchOpener = []() -> std::function<void()> {
        const LaunchRequest& launch = LaunchRequest::Current();
        if (launch.mix) return [mix = launch.mix] { MixPlayer::Instance()->Launch(*mix); };
        // The command line's link is the player's own choice (a file path too); a page's link opens
        // only when it names a mix.
        std::string link = launch.link;
        if (link.empty()) {
            link = engine::HostLinks::TakeWaiting();
            if (!MixLink::Names(link)) return nullptr;
        }
        return [link] { MixPlayer::Instance()->Launch(link); };
    };
}
