// Five-star rating prompt: a close button after a second, a rate button after a four- or five-star
// choice (it opens the store page), and a quiet close after one to three stars.
#pragma once
#include <vector>

#include "platform/ui/Ui.h"

class RatePopup : public engine::Behaviour {
    LR_COMPONENT(RatePopup)
public:
    void VisitFields(engine::FieldVisitor& v) override;

    void OnOpen();
    void OnClose();
    void OnStarClicked(engine::Image* star);
    void OnRateButtonClick();

    engine::GameObject* Body() const { return _container.Get(); }
    engine::GameObject* CloseButton() const { return _btnX.Get(); }
    engine::GameObject* RateButton() const { return _btnRate.Get(); }
    const std::vector<engine::Handle<engine::Image>>& Stars() const { return _starButtons; }

private:
    void AllStarsOff();

    engine::Handle<engine::GameObject> _container;
    engine::Handle<engine::GameObject> _btnX;
    std::vector<engine::Handle<engine::Image>> _starButtons;
    engine::AssetRef<engine::Sprite> _starOn, _starOff;
    engine::Handle<engine::GameObject> _btnRate;
};
