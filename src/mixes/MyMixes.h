// "My mixes", opened from the level list: the saved mixes, newest first, six to a page, each with
// its level, length and date. The selected mix can be played on the stage, renamed (typed on
// the keyboard, Return keeps it, Escape drops it), deleted after a confirmation, exported to
// WAV, OGG, MP3, M4A or a portrait or square MP4 with a progress bar and a cancel button, shared as a link on the clipboard,
// and its exports shown in their folder.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "foundation/Singleton.h"
#include "mixes/MixExport.h"
#include "mixes/MixLibrary.h"
#include "platform/ui/Ui.h"

class MyMixes : public ::Singleton<MyMixes> {
    LR_COMPONENT(MyMixes)
public:
    static constexpr int kRowsPerPage = 6;
    static constexpr const char* kPanel = "MyMixes";  // the screen, a child of this object

    MyMixes();
    ~MyMixes() override;
    void VisitFields(engine::FieldVisitor& v) override;
    void Update() override;

    bool IsOpen = false;
    void OnOpen();
    void OnClose();
    void Refresh();

    void OnBackClick();
    void OnRowClick(int row);
    void OnRow1Click() { OnRowClick(0); }
    void OnRow2Click() { OnRowClick(1); }
    void OnRow3Click() { OnRowClick(2); }
    void OnRow4Click() { OnRowClick(3); }
    void OnRow5Click() { OnRowClick(4); }
    void OnRow6Click() { OnRowClick(5); }
    void OnPreviousPageClick();
    void OnNextPageClick();
    void OnPlayClick();
    void OnRenameClick();
    void OnDeleteClick();
    void OnConfirmDeleteClick();
    void OnCancelDeleteClick();
    void OnCancelRenameClick() { EndRename(false); }
    void OnExportWavClick() { StartExport(MixExport::Format::Wav); }
    void OnExportOggClick() { StartExport(MixExport::Format::Ogg); }
    void OnExportMp3Click() { StartExport(MixExport::Format::Mp3); }
    void OnExportM4aClick() { StartExport(MixExport::Format::M4a); }
    void OnExportMp4Click() { StartExport(MixExport::Format::Mp4); }
    void OnExportSquareClick() { StartExport(MixExport::Format::Mp4, VideoShape::Square); }
    void OnCancelExportClick();
    void OnCopyLinkClick();
    void OnShareClick();

    const std::vector<MixEntry>& Entries() const { return entries_; }

private:
    engine::GameObject* Child(const std::string& path) const;
    engine::Text* TextAt(const std::string& path) const;
    void SetText(const std::string& path, const std::string& text) const;
    void Show(const std::string& path, bool shown) const;
    const MixEntry* Selected() const;
    void StartExport(MixExport::Format format, VideoShape shape = VideoShape::Portrait);
    // The progress bar: its format, the share done.
    void ShowExportProgress();
    void EndRename(bool keep);

    std::vector<MixEntry> entries_;
    int page_ = 0;
    int selected_ = -1;
    bool renaming_ = false;
    std::string typed_;
    bool toldNameLimit_ = false;  // the player heard of the length limit in this rename
    std::unique_ptr<MixExport> export_;
    std::string exportKind_;
    std::string lastFolder_;
};

// The level list's "My mixes" button.
class MyMixesButton : public engine::Behaviour {
    LR_COMPONENT(MyMixesButton)
public:
    void OnMyMixesClick();
};
