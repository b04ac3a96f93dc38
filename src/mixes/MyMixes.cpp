/*
 * Runs the saved-mixes screen: it lists the library in pages and acts on the selected entry. Click
 * handlers change the page, the selection or the rename state and then call Refresh, which reloads
 * the library and redraws the whole panel from those fields. Update does the work that spans
 * frames, taking typed characters during a rename and polling a running export. A non-null export_
 * means an export is running, and it blocks playing, deleting and a second export until it is
 * reset.
 */
#include "mixes/MyMixes.h"

#include "locale/Language.h"

#include <filesystem>
#include <utility>

#include "mixes/MixLink.h"
#include "mixes/MixPlayer.h"
#include "platform/device/Device.h"
#include "platform/device/Log.h"
#include "platform/input/Input.h"
#include "platform/ui/SceneRenderer.h"
#include "platform/video/MediaEncoder.h"
#include "screens/ListLevel.h"
#include "screens/UIController.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A creation time of 16 characters or more is cut to its first 10 and to characters 11 to 15, with
// a space in place of the separator between them. A shorter one is shown as it is, and an empty
// one drops out together with its dot. Seconds are truncated, so 31.9 shows as 31.
std::string Details(const Mix& m) {
    std::string date = m.created.size() >= 16 ? m.created.substr(0, 10) + " " + m.created.substr(11, 5) : m.created;
    return locale::Format(locale::Tr("Level {0}  ·  {1} s"), {std::to_string(m.level), std::to_string(static_cast<int>(m.Seconds()))}) +
           (date.empty() ? "" : "  ·  " + date);
}

}  // namespace

MyMixes::MyMixes() = default;
MyMixes::~MyMixes() = default;

void MyMixes::VisitFields(FieldVisitor& v) {
    v.Runtime("IsOpen", IsOpen);
    v.Runtime("mixes", static_cast<int>(entries_.size()));
    v.Runtime("selected", selected_);
    v.Runtime("renaming", renaming_);
    v.Runtime("exporting", static_cast<bool>(export_));
}

// Paths are relative to the panel, and an empty path means the panel itself. The result is null
// when the object does not exist; SetText and Show then do nothing, so callers need no checks.
GameObject* MyMixes::Child(const std::string& path) const {
    Transform* t = transform()->Find(path.empty() ? std::string(kPanel) : std::string(kPanel) + "/" + path);
    return t ? t->gameObject() : nullptr;
}

Text* MyMixes::TextAt(const std::string& path) const {
    GameObject* o = Child(path);
    return o ? o->GetComponent<Text>() : nullptr;
}

void MyMixes::SetText(const std::string& path, const std::string& text) const {
    if (Text* t = TextAt(path)) t->text = text;
}

void MyMixes::Show(const std::string& path, bool shown) const {
    if (GameObject* o = Child(path)) o->SetActive(shown);
}

void MyMixes::OnOpen() {
    IsOpen = true;
    Show("", true);
    page_ = 0;
    // With no selection to keep, Refresh falls back to the first entry instead of the one chosen
    // before the screen was closed.
    selected_ = -1;
    Refresh();
}

// An export does not outlive the screen: closing cancels it, and a half-typed name is dropped.
// Both happen before the panel is hidden.
void MyMixes::OnClose() {
    if (export_) OnCancelExportClick();
    EndRename(false);
    IsOpen = false;
    Show("", false);
}

void MyMixes::OnBackClick() { OnClose(); }

// The pointer leads into entries_, which Refresh replaces. Do not use it after a call that may
// refresh; copy what is needed first.
const MixEntry* MyMixes::Selected() const {
    return selected_ >= 0 && selected_ < static_cast<int>(entries_.size()) ? &entries_[static_cast<size_t>(selected_)] : nullptr;
}

void MyMixes::Refresh() {
    // The selection is remembered by path, as a copy, because indices shift when mixes are added,
    // renamed or deleted. If the path is gone, the first entry is selected.
    std::string keep = Selected() ? Selected()->path : "";
    entries_ = MixLibrary::List();
    selected_ = -1;
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].path == keep) selected_ = static_cast<int>(i);
    if (selected_ < 0 && !entries_.empty()) selected_ = 0;
    // Rounds up: 13 entries give (13 + 5) / 6 = 3 pages. An empty library still counts as one
    // page, which keeps the clamp's range valid.
    const int pages = std::max(1, static_cast<int>((entries_.size() + kRowsPerPage - 1) / kRowsPerPage));
    // The page buttons step without checking and rely on this clamp: going back from page 0 gives
    // -1, which returns to 0. It also pulls the page back when a deletion empties the last one.
    page_ = std::clamp(page_, 0, pages - 1);
    for (int r = 0; r < kRowsPerPage; ++r) {
        const std::string row = "List/Row" + std::to_string(r + 1);
        const int i = page_ * kRowsPerPage + r;
        const bool has = i < static_cast<int>(entries_.size());
        Show(row, has);
        if (!has) continue;
        const MixEntry& e = entries_[static_cast<size_t>(i)];
        // An entry without a mix could not be read. It is still listed, under its file name and
        // with the reason, so that it can be deleted.
        SetText(row + "/Name", e.mix ? e.mix->name : fs::path(e.path).filename().string());
        SetText(row + "/Info", e.mix ? Details(*e.mix) : locale::Format(locale::Tr("cannot be played: {0}"), {e.error}));
        Show(row + "/Selected", i == selected_);
    }
    Show("Empty", entries_.empty());
    Show("Pager", pages > 1);
    SetText("Pager/Page", std::to_string(page_ + 1) + " / " + std::to_string(pages));
    const MixEntry* sel = Selected();
    Show("Actions", sel != nullptr);
    if (sel) SetText("Actions/Name", renaming_ ? locale::Format(locale::Tr("New name: {0}"), {typed_ + "|"}) : (sel->mix ? sel->mix->name : fs::path(sel->path).filename().string()));
    SetText("Actions/Rename/Label", renaming_ ? "Keep" : "Rename");
    Show("Actions/Typing", renaming_);
    // Downloads land in the browser's own folder: there is none here to open.
    Show("Actions/Share", !Device::HasDownloads());
    // Only the exports this build can make are offered (no videos in the browser).
    static const std::pair<const char*, MediaKind> kExports[] = {
        {"Actions/Mp3", MediaKind::Mp3}, {"Actions/M4a", MediaKind::M4a}, {"Actions/Mp4", MediaKind::Mp4}, {"Actions/Square", MediaKind::Mp4}};
    for (const auto& [button, kind] : kExports) Show(button, MediaEncoder::CanEncode(kind));
}

void MyMixes::OnRowClick(int row) {
    // The rename ends before the selection moves, since the typed name belongs to the mix selected
    // until now.
    if (renaming_) EndRename(false);
    // The row counts from 0 within the page: row 2 on page index 1 is entry 1 * 6 + 2 = 8.
    const int i = page_ * kRowsPerPage + row;
    if (i < static_cast<int>(entries_.size())) selected_ = i;
    Refresh();
}

void MyMixes::OnPreviousPageClick() {
    --page_;
    Refresh();
}

void MyMixes::OnNextPageClick() {
    ++page_;
    Refresh();
}

void MyMixes::OnPlayClick() {
    const MixEntry* e = Selected();
    if (!e || export_) return;
    if (!e->mix) {
        MixPlayer::Instance()->ShowMessage(locale::Format(locale::Tr("This mix cannot be played: {0}"), {e->error}));
        return;
    }
    // The callback runs after playback, so it holds a handle and does nothing if this screen is
    // gone by then.
    Handle<MyMixes> self(this);
    // Copied because OnClose may end a rename, whose Refresh replaces the entry that e points to.
    const Mix mix = *e->mix;
    OnClose();
    MixPlayer::Instance()->Play(mix, [self] {
        if (auto* m = self.Get()) m->OnOpen();
    });
}

// One button does both jobs: the first click starts typing, and a click while typing keeps the
// name. A mix that could not be read cannot be renamed.
void MyMixes::OnRenameClick() {
    const MixEntry* e = Selected();
    if (!e || !e->mix) return;
    if (renaming_) {
        EndRename(true);
        return;
    }
    renaming_ = true;
    typed_.clear();  // a new name; Escape keeps the old one
    toldNameLimit_ = false;
    Refresh();
    // A phone types through the host's own field (the browser's on-screen keyboard).
    if (auto r = SceneRenderer::ScreenRectOf(Child("Actions/Name"))) Input::BeginTextInput({r->x, r->y, r->w, r->h});
}

// Does nothing when no rename is running, so OnClose can call it freely. The flag is cleared
// before Refresh so that the panel is drawn with the mix's name and the button's usual label.
void MyMixes::EndRename(bool keep) {
    if (!renaming_) return;
    renaming_ = false;
    Input::EndTextInput();
    const MixEntry* e = Selected();
    if (keep && e) {
        std::string error;
        const std::string path = MixLibrary::Rename(e->path, typed_, &error);
        if (path.empty()) MixPlayer::Instance()->ShowMessage(locale::Format(locale::Tr("The mix keeps its name: {0}"), {error}));
        else entries_[static_cast<size_t>(selected_)].path = path;
    }
    Refresh();
}

// Only asks. The deletion itself is in OnConfirmDeleteClick, which acts on whatever is selected
// when it is confirmed.
void MyMixes::OnDeleteClick() {
    const MixEntry* e = Selected();
    if (!e || export_) return;
    SetText("Confirm/Card/Text", locale::Format(locale::Tr("Delete \"{0}\"?"), {e->mix ? e->mix->name : fs::path(e->path).filename().string()}));
    Show("Confirm", true);
}

void MyMixes::OnConfirmDeleteClick() {
    Show("Confirm", false);
    const MixEntry* e = Selected();
    if (!e) return;
    if (!MixLibrary::Delete(e->path)) MixPlayer::Instance()->ShowMessage(N_("The mix could not be deleted"));
    Refresh();
}

void MyMixes::OnCancelDeleteClick() { Show("Confirm", false); }

// export_ is set before Start so the export can be started in place, and is reset on failure;
// otherwise it would count as running and block later ones.
void MyMixes::StartExport(MixExport::Format format, VideoShape shape) {
    const MixEntry* e = Selected();
    if (!e || !e->mix || export_) return;
    export_ = std::make_unique<MixExport>();
    std::string error;
    if (!export_->Start(e->path, MixLibrary::FileStem(e->mix->name), format, shape, &error)) {
        export_.reset();
        MixPlayer::Instance()->ShowMessage(locale::Format(locale::Tr("The export could not start: {0}"), {error}));
        return;
    }
    exportKind_ = MixExport::Label(format);
    Log::Info("Mixes: exporting to " + export_->OutPath());
    Show("Actions/Progress", true);
    // The click may come after this frame's update: the bar names its format from the first frame.
    ShowExportProgress();
}

// Needs a running export, as export_ is used unchecked. The percentage is truncated, so a progress
// of 0.429 shows 42%, while the bar gets the fraction itself.
void MyMixes::ShowExportProgress() {
    const double p = export_->Progress();
    SetText("Actions/Progress/Label", locale::Format(locale::Tr("Exporting {0}...  {1}%"), {exportKind_, std::to_string(static_cast<int>(p * 100))}));
    if (GameObject* fill = Child("Actions/Progress/Bar/Fill"))
        if (auto* img = fill->GetComponent<Image>()) img->fillAmount = static_cast<float>(p);
}

void MyMixes::OnCancelExportClick() {
    if (!export_) return;
    export_->Cancel();
    export_.reset();
    Show("Actions/Progress", false);
    MixPlayer::Instance()->ShowMessage(N_("Export cancelled"));
}

void MyMixes::OnCopyLinkClick() {
    const MixEntry* e = Selected();
    if (!e || !e->mix) return;
    Device::SetClipboardText(MixLink::Link(*e->mix), [](bool copied) {
        // Refused in a browser, the page shows the link to copy by hand.
        if (copied) MixPlayer::Instance()->ShowMessage(N_("The link is on the clipboard"));
    });
}

void MyMixes::OnShareClick() {
    // Until an export has been saved in this session, the folder for WAV exports is opened.
    const std::string folder = lastFolder_.empty() ? MixExport::FolderFor(MixExport::Format::Wav) : lastFolder_;
    Device::OpenFolder(folder);
}

void MyMixes::Update() {
    if (renaming_) {
        // Whole characters, up to the limit; what does not fit is refused, saying so.
        const std::string text = Input::TypedText();
        size_t characters = Mix::Utf8Characters(typed_).value_or(Mix::kMaxNameChars);
        for (size_t i = 0; i < text.size();) {
            const auto lead = static_cast<unsigned char>(text[i]);
            // The lead byte's high bits give the character's length: 0xC3 >> 5 is 6, so two bytes.
            // A stray byte counts as length 1, so the loop moves past it.
            size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
            const std::string character = text.substr(i, length);
            i += length;
            // Control characters, among them Return and Backspace, are not part of a name; the
            // keys are handled below.
            if (lead < 0x20 || lead == 0x7f || !Mix::Utf8Characters(character)) continue;
            if (characters >= Mix::kMaxNameChars) {
                if (!toldNameLimit_)
                    MixPlayer::Instance()->ShowMessage(
                        locale::Format(locale::Tr("A mix name has at most {0} characters"), {std::to_string(Mix::kMaxNameChars)}));
                // Remembered until the next rename starts, so holding a key at the limit does not
                // repeat the message.
                toldNameLimit_ = true;
                break;
            }
            typed_ += character;
            ++characters;
        }
        if (Input::GetKeyDown("backspace") && !typed_.empty()) {
            // Whole UTF-8 characters.
            do typed_.pop_back();
            while (!typed_.empty() && (static_cast<unsigned char>(typed_.back()) & 0xC0) == 0x80);
        }
        // Escape is the back key, which drops the name through the typing field's BackCloses.
        if (Input::GetKeyDown("return")) EndRename(true);
        else Refresh();
    }
    if (!export_) return;
    ShowExportProgress();
    if (!export_->Finished()) return;
    Show("Actions/Progress", false);
    // With downloads the finished file is handed to the browser; elsewhere it stays where it was
    // written, and its folder is remembered for OnShareClick.
    if (export_->Succeeded() && Device::HasDownloads()) {
        const std::string name = fs::path(export_->OutPath()).filename().string();
        if (Device::Download(export_->OutPath(), name)) MixPlayer::Instance()->ShowMessage(locale::Format(locale::Tr("Downloaded {0}"), {name}));
        else MixPlayer::Instance()->ShowMessage(N_("The export failed: the file could not be handed to the browser"));
    } else if (export_->Succeeded()) {
        lastFolder_ = fs::path(export_->OutPath()).parent_path().string();
        MixPlayer::Instance()->ShowMessage(locale::Format(locale::Tr("Saved {0}  (share opens the folder)"), {export_->OutPath()}));
    } else {
        MixPlayer::Instance()->ShowMessage(locale::Format(locale::Tr("The export failed: {0}"), {export_->Error()}));
    }
    // Reset last, because the messages above read the path and the error from it. From here a new
    // export can start.
    export_.reset();
}

void MyMixesButton::OnMyMixesClick() { MyMixes::Instance()->OnOpen(); }

LR_REGISTER_COMPONENT(MyMixesButton, Behaviour, [](OpBinder<MyMixesButton>& o) { o("OnMyMixesClick", &MyMixesButton::OnMyMixesClick); });

// Bindings refer to handlers by these strings, so a renamed one must change in both places. Each
// row has its own handler, so a larger kRowsPerPage needs more of them here and in the header.
LR_REGISTER_COMPONENT(MyMixes, Behaviour, [](OpBinder<MyMixes>& o) {
    o("OnBackClick", &MyMixes::OnBackClick);
    o("OnRow1Click", &MyMixes::OnRow1Click);
    o("OnRow2Click", &MyMixes::OnRow2Click);
    o("OnRow3Click", &MyMixes::OnRow3Click);
    o("OnRow4Click", &MyMixes::OnRow4Click);
    o("OnRow5Click", &MyMixes::OnRow5Click);
    o("OnRow6Click", &MyMixes::OnRow6Click);
    o("OnPreviousPageClick", &MyMixes::OnPreviousPageClick);
    o("OnNextPageClick", &MyMixes::OnNextPageClick);
    o("OnPlayClick", &MyMixes::OnPlayClick);
    o("OnRenameClick", &MyMixes::OnRenameClick);
    o("OnDeleteClick", &MyMixes::OnDeleteClick);
    o("OnConfirmDeleteClick", &MyMixes::OnConfirmDeleteClick);
    o("OnCancelDeleteClick", &MyMixes::OnCancelDeleteClick);
    o("OnCancelRenameClick", &MyMixes::OnCancelRenameClick);
    o("OnExportWavClick", &MyMixes::OnExportWavClick);
    o("OnExportOggClick", &MyMixes::OnExportOggClick);
    o("OnExportMp3Click", &MyMixes::OnExportMp3Click);
    o("OnExportM4aClick", &MyMixes::OnExportM4aClick);
    o("OnExportMp4Click", &MyMixes::OnExportMp4Click);
    o("OnExportSquareClick", &MyMixes::OnExportSquareClick);
    o("OnCancelExportClick", &MyMixes::OnCancelExportClick);
    o("OnCopyLinkClick", &MyMixes::OnCopyLinkClick);
    o("OnShareClick", &MyMixes::OnShareClick);
});
