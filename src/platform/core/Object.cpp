#include "platform/core/Object.h"

namespace engine {

// Never destroyed: objects held by other statics (cached data assets, singletons' handles) leave
// the table during static destruction, in whatever order the statics go.
std::vector<ObjectTable::Slot>& ObjectTable::Slots() {
    static auto* slots = new std::vector<Slot>(1);  // slot 0 stays empty
    return *slots;
}
std::vector<uint32_t>& ObjectTable::FreeList() {
    static auto* free = new std::vector<uint32_t>();
    return *free;
}

ObjectId ObjectTable::Register(Object* o) {
    auto& s = Slots();
    auto& f = FreeList();
    uint32_t index;
    if (!f.empty()) {
        index = f.back();
        f.pop_back();
    } else {
        index = static_cast<uint32_t>(s.size());
        s.push_back({});
    }
    s[index].object = o;
    return {index, s[index].generation};
}

void ObjectTable::Unregister(ObjectId id) {
    auto& s = Slots();
    if (id.index == 0 || id.index >= s.size() || s[id.index].generation != id.generation) return;
    s[id.index].object = nullptr;
    ++s[id.index].generation;
    FreeList().push_back(id.index);
}

size_t ObjectTable::LiveCount() {
    size_t n = 0;
    for (auto& s : Slots()) n += s.object != nullptr;
    return n;
}

}  // namespace engine
