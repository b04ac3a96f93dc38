// The browser's answers for Device: reachability from navigator.onLine and from real failures,
// addresses opened in a new tab, the clipboard through navigator.clipboard, files handed over as
// downloads. The page's script runs on the main thread; worker threads ask through it.
#include <emscripten/emscripten.h>
#include <emscripten/threading.h>

#include <cstdlib>
#include <map>
#include <string>

#include "platform/device/Log.h"
#include "platform/device/System.h"

namespace engine::system {
namespace {

// The network watch. navigator.onLine only knows whether the device has a network at all (a phone
// on a Wi-Fi without internet says online), so a request of the game that finds no server also
// makes it try the page's own server: no answer from there either means offline, until the
// browser's online event or a later try gets an answer.
EM_JS(int, lr_net_up, (), {
    if (!Module.lrNet) {
        const net = Module.lrNet = {down : false, trying : false, timer : 0};
        const tryServer = function() {
            if (net.trying) return;
            net.trying = true;
            fetch('manifest.webmanifest', {method : 'HEAD', cache : 'no-store'})
                .then(function() { net.down = false; clearTimeout(net.timer); net.timer = 0; },
                      function() {
                          net.down = true;
                          clearTimeout(net.timer);
                          net.timer = setTimeout(tryServer, 3000);
                      })
                .finally(function() { net.trying = false; });
        };
        net.failed = function() { if (navigator.onLine) tryServer(); };
        window.addEventListener('online', tryServer);
    }
    return navigator.onLine && !Module.lrNet.down ? 1 : 0;
});

// navigator.clipboard needs the page to have the focus and the browser's leave; when it says no,
// a panel over the game shows the text selected, to copy by hand.
EM_JS(void, lr_copy_text, (int token, const char* text), {
    const value = UTF8ToString(text);
    const panel = function() {
        let box = document.getElementById('lr-copy');
        if (!box) {
            box = document.createElement('div');
            box.id = 'lr-copy';
            box.setAttribute('role', 'dialog');
            box.style.cssText = 'position:fixed;left:50%;bottom:max(24px,env(safe-area-inset-bottom));transform:translateX(-50%);' +
                'width:min(92vw,520px);box-sizing:border-box;padding:18px 20px;border-radius:18px;background:#2e2450;' +
                'color:#fff;font:15px Quicksand,"Trebuchet MS",system-ui,sans-serif;box-shadow:0 8px 30px rgba(0,0,0,.5);z-index:10;';
            const title = document.createElement('div');
            title.textContent = 'The browser did not let Looproom use the clipboard. Copy the link from here:';
            title.style.cssText = 'margin-bottom:10px;line-height:1.35;';
            const field = document.createElement('input');
            field.id = 'lr-copy-text';
            field.readOnly = true;
            field.style.cssText = 'width:100%;box-sizing:border-box;padding:10px;border:0;border-radius:10px;background:#1b1430;' +
                'color:#ffd23f;font:14px monospace;user-select:text;-webkit-user-select:text;';
            const close = document.createElement('button');
            close.id = 'lr-copy-close';
            close.textContent = 'Done';
            close.style.cssText = 'margin-top:12px;float:right;padding:10px 22px;border:0;border-radius:12px;background:#4dd67a;' +
                'color:#1b1430;font:bold 15px Quicksand,"Trebuchet MS",system-ui,sans-serif;';
            close.onclick = function() { box.remove(); };
            box.append(title, field, close);
            document.body.appendChild(box);
        }
        const field = document.getElementById('lr-copy-text');
        field.value = value;
        field.focus();
        field.select();
    };
    const done = function(ok) {
        if (!ok) panel();
        _lr_copy_done(token, ok ? 1 : 0);
    };
    if (navigator.clipboard && navigator.clipboard.writeText)
        navigator.clipboard.writeText(value).then(function() { done(true); }, function() { done(false); });
    else
        setTimeout(function() { done(false); }, 0);
});

// A Blob from the file's bytes, a link to it clicked, and the file and its address freed.
EM_JS(int, lr_download, (const char* pathText, const char* nameText), {
    const path = UTF8ToString(pathText);
    let bytes;
    try { bytes = FS.readFile(path); } catch (e) { return 0; }
    const kinds = {wav : 'audio/wav', ogg : 'audio/ogg', mp4 : 'video/mp4', json : 'application/json'};
    const name = UTF8ToString(nameText);
    const url = URL.createObjectURL(new Blob([bytes], {type : kinds[name.split('.').pop().toLowerCase()] || 'application/octet-stream'}));
    const a = document.createElement('a');
    a.href = url;
    a.download = name;
    a.style.display = 'none';
    document.body.appendChild(a);
    a.click();
    a.remove();
    try { FS.unlink(path); } catch (e) {}
    // The browser has taken its own copy once the download starts.
    setTimeout(function() { URL.revokeObjectURL(url); }, 60000);
    return 1;
});

EM_JS(char*, lr_languages, (), {
    const list = (navigator.languages && navigator.languages.length) ? navigator.languages : [navigator.language || ''];
    return stringToNewUTF8(list.join(','));
});
// An export's render runs the module in a Web Worker, which has no window or document.
EM_JS(int, lr_reduced_motion, (), {
    if (typeof window === 'undefined') return 0;
    return (window.matchMedia && window.matchMedia('(prefers-reduced-motion: reduce)').matches) ? 1 : 0;
});
EM_JS(void, lr_document_language, (const char* tag), {
    if (typeof document !== 'undefined') document.documentElement.lang = UTF8ToString(tag);
});
// One polite live region, read out by screen readers; the same text twice is still announced.
EM_JS(void, lr_announce, (const char* textPtr), {
    if (typeof document === 'undefined') return;
    let region = document.getElementById('lr-live');
    if (!region) {
        region = document.createElement('div');
        region.id = 'lr-live';
        region.setAttribute('role', 'status');
        region.setAttribute('aria-live', 'polite');
        region.style.cssText = 'position:absolute;width:1px;height:1px;overflow:hidden;clip:rect(0 0 0 0);white-space:nowrap;';
        document.body.appendChild(region);
    }
    const text = UTF8ToString(textPtr);
    region.textContent = (region.textContent === text) ? text + '\u00a0' : text;
});
EM_JS(char*, lr_page_address, (), { return stringToNewUTF8(location.origin + location.pathname); });

std::map<int, std::function<void(bool)>>& CopyCallbacks() {
    static auto* m = new std::map<int, std::function<void(bool)>>();
    return *m;
}
int g_nextCopy = 1;

}  // namespace

bool NetworkUp() {
    if (emscripten_is_main_runtime_thread()) return lr_net_up() != 0;
    return emscripten_sync_run_in_main_runtime_thread(EM_FUNC_SIG_I, lr_net_up) != 0;
}

bool OpenInBrowser(const std::string& url) {
    // noopener: the new tab gets no handle on the game's window (and open() then answers null).
    MAIN_THREAD_EM_ASM({ window.open(UTF8ToString($0), '_blank', 'noopener'); }, url.c_str());
    return true;
}

// A page has no file manager to show its folders in.
bool ShowFolder(const std::string&) { return false; }

bool CopyText(const std::string& text, std::function<void(bool)> done) {
    const int token = g_nextCopy++;
    CopyCallbacks()[token] = std::move(done);
    lr_copy_text(token, text.c_str());
    return true;
}

bool HasDownloads() { return true; }

bool Download(const std::string& path, const std::string& name) {
    if (!lr_download(path.c_str(), name.c_str())) {
        Log::Warning("Cannot download {}: it cannot be read", path);
        return false;
    }
    Log::Info("Downloading {} as {}", path, name);
    return true;
}

std::string PageAddress() {
    char* text = lr_page_address();
    std::string address = text ? text : "";
    std::free(text);
    return address;
}

std::vector<std::string> PreferredLanguages() {
    char* text = lr_languages();
    std::string all = text ? text : "";
    std::free(text);
    std::vector<std::string> out;
    for (size_t at = 0; at <= all.size();) {
        size_t end = all.find(',', at);
        if (end == std::string::npos) end = all.size();
        if (end > at) out.push_back(all.substr(at, end - at));
        at = end + 1;
    }
    return out;
}
bool PrefersReducedMotion() { return lr_reduced_motion() != 0; }
void SetDocumentLanguage(const std::string& tag) { lr_document_language(tag.c_str()); }
void Announce(const std::string& text) { lr_announce(text.c_str()); }

}  // namespace engine::system

extern "C" EMSCRIPTEN_KEEPALIVE void lr_copy_done(int token, int ok) {
    auto& callbacks = engine::system::CopyCallbacks();
    auto it = callbacks.find(token);
    if (it == callbacks.end()) return;
    auto done = std::move(it->second);
    callbacks.erase(it);
    if (done) done(ok != 0);
}

namespace engine::system {

// Main thread: a request of the game found no server (WebClientBrowser).
void NoteNoAnswer() {
    lr_net_up();  // sets the watch up
    EM_ASM({ Module.lrNet.failed(); });
}

}  // namespace engine::system
