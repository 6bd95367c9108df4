// The registry's keys and values in memory, behind one lock. Every change is
// written to the file before it returns; a change the file could not take is
// undone, so that memory never holds what a restart would lose.
#include "platform/registry/registry.h"

#include <algorithm>
#include <mutex>

#include "platform/registry/registry_tree.h"

// A handle watches its node without owning it. Between calls the tree alone keeps nodes alive, so
// deleting a key, unloading or reloading makes open handles expire instead of leaving them on a
// detached subtree.
struct RegKey {
    std::weak_ptr<RegNode> node;
};

namespace {

struct Registry {
    std::mutex lock;
    RegRoots roots;
    std::string path;  // empty: no file, changes live in memory only
};

using Guard = std::lock_guard<std::mutex>;

void ResetRoots(Registry& r) {
    // New nodes replace the old roots, which releases the whole former tree; handles into it no
    // longer resolve.
    for (auto& root : r.roots) root = std::make_shared<RegNode>();
}

Registry& TheRegistry() {
    // Held by pointer and not deleted, so that the lock and the tree outlast static destruction.
    // The initialiser runs once even when several threads race for the first call.
    static Registry* registry = [] {
        Registry* fresh = new Registry;
        ResetRoots(*fresh);
        return fresh;
    }();
    return *registry;
}

// The root is used as an index into `roots`, so the public functions check it before they touch
// the array.
bool ValidRoot(RegRoot root) { return root == kRegLocalMachine || root == kRegCurrentUser; }

// A null name and an empty one address the same value.
std::string_view NameOf(const char* name) { return name ? name : ""; }

// The key a handle names, or null once the key has left the tree.
std::shared_ptr<RegNode> Resolve(RegKey* key) { return key->node.lock(); }

// With no parts the starting node itself comes back; RegDeleteKey relies on this when the key lies
// directly below the parent.
std::shared_ptr<RegNode> Walk(std::shared_ptr<RegNode> node, const std::vector<std::string>& parts) {
    for (const std::string& part : parts) {
        int index = RegChildIndex(node.get(), part);
        if (index < 0) return nullptr;
        node = node->children[index];
    }
    return node;
}

// Writes the change just made to the tree, or takes it back with `undo`.
template <typename Undo>
RegError Commit(Registry& r, Undo undo) {
    // The caller holds the lock and has already changed the tree, because the whole tree is
    // encoded here. Without a path nothing is written and the change stands. `undo` runs before
    // Commit returns, so it may capture the caller's locals by reference.
    if (r.path.empty() || RegWriteFile(r.path, RegEncode(r.roots))) return kRegOk;
    undo();
    return kRegWriteFailed;
}

RegError OpenBelow(std::shared_ptr<RegNode> base, const char* path, RegKey** key) {
    // A null base is an expired handle, reported like a missing key. The new handle is set on
    // success alone, and the caller gives it back with RegCloseKey.
    if (!base) return kRegNotFound;
    std::shared_ptr<RegNode> node = Walk(std::move(base), RegSplitPath(path));
    if (!node) return kRegNotFound;
    *key = new RegKey{node};
    return kRegOk;
}

RegError CreateBelow(Registry& r, std::shared_ptr<RegNode> node, const char* path, RegKey** key) {
    if (!node) return kRegNotFound;
    RegNode* grownFrom = nullptr;  // the existing key that received the first new one
    // With A present and B and C missing, the path A\B\C appends B to A and C to B, and
    // `grownFrom` stays at A. One commit then covers all the new keys, so the file is written
    // once.
    for (const std::string& part : RegSplitPath(path)) {
        int index = RegChildIndex(node.get(), part);
        if (index < 0) {
            if (!grownFrom) grownFrom = node.get();
            node->children.push_back(std::make_shared<RegNode>(RegNode{part, {}, {}}));
            index = static_cast<int>(node->children.size()) - 1;
        }
        node = node->children[index];
    }
    if (grownFrom) {
        // The first new key is the last child of `grownFrom`, and the others hang below it, so a
        // single pop_back removes them all.
        RegError error = Commit(r, [grownFrom] { grownFrom->children.pop_back(); });
        if (error != kRegOk) return error;
    }
    *key = new RegKey{node};
    return kRegOk;
}

RegError SetValue(RegKey* key, const char* name, RegType type, std::string bytes) {
    if (!key) return kRegInvalidParameter;
    Registry& r = TheRegistry();
    Guard guard(r.lock);
    // Handles are resolved under the lock; otherwise another thread could delete the key between
    // the lookup and the change.
    std::shared_ptr<RegNode> node = Resolve(key);
    if (!node) return kRegNotFound;
    int index = RegValueIndex(node.get(), NameOf(name));
    if (index < 0) {
        node->values.push_back(RegValue{std::string(NameOf(name)), type, std::move(bytes)});
        // The lock is still held, so the last value is the one just appended.
        return Commit(r, [&node] { node->values.pop_back(); });
    }
    RegValue& slot = node->values[index];
    if (slot.type == type && slot.bytes == bytes) return kRegOk;  // spares the flash a write
    // A full copy is kept for the undo. `slot` stays a valid reference throughout, since this path
    // does not resize the vector. The value keeps its place and the spelling of its name.
    RegValue old = slot;
    slot.type = type;
    slot.bytes = std::move(bytes);
    return Commit(r, [&slot, &old] { slot = std::move(old); });
}

// Finds a value of the given type; `type` null accepts any type.
RegError FindValue(RegKey* key, const char* name, const RegType* type, RegValue* found) {
    // The value is copied out under the lock, so callers can use it after the lock is released.
    // They check `key` for null first, as this function does not.
    Registry& r = TheRegistry();
    Guard guard(r.lock);
    std::shared_ptr<RegNode> node = Resolve(key);
    if (!node) return kRegNotFound;
    int index = RegValueIndex(node.get(), NameOf(name));
    if (index < 0) return kRegNotFound;
    if (type && node->values[index].type != *type) return kRegWrongType;
    *found = node->values[index];
    return kRegOk;
}

RegError GetBytes(RegKey* key, const char* name, RegType type, std::string* bytes) {
    if (!key || !bytes) return kRegInvalidParameter;
    RegValue found;
    RegError error = FindValue(key, name, &type, &found);
    // The caller's string is left untouched on an error.
    if (error == kRegOk) *bytes = std::move(found.bytes);
    return error;
}

}  // namespace

RegError RegistryLoad(const char* instrumentPath) {
    if (!instrumentPath || !*instrumentPath) return kRegInvalidParameter;
    Registry& r = TheRegistry();
    Guard guard(r.lock);
    // Memory is emptied before the file is read, so each failure below leaves an empty registry.
    // The path is kept even then, and the next change writes a new file there.
    ResetRoots(r);
    r.path = instrumentPath;
    // A temporary file is a change that never reached the rename: never committed.
    RegDropTemporary(r.path);
    std::string text;
    RegReadResult read = RegReadFile(r.path, &text);
    if (read == kRegFileMissing) return kRegOk;
    // RegDecode replaces the roots when the whole text is good and leaves them empty otherwise.
    if (read == kRegFileRead && RegDecode(text, r.roots)) return kRegOk;
    // The instrument must start whatever the flash holds; the file is kept for a look.
    RegSetFileAside(r.path);
    return kRegCorrupt;
}

void RegistryUnload() {
    Registry& r = TheRegistry();
    Guard guard(r.lock);
    ResetRoots(r);
    // Were the path kept, the next change would overwrite the file with a nearly empty tree.
    r.path.clear();
}

RegError RegOpenKey(RegRoot root, const char* path, RegKey** key) {
    if (!key || !ValidRoot(root)) return kRegInvalidParameter;
    *key = nullptr;
    Registry& r = TheRegistry();
    Guard guard(r.lock);
    return OpenBelow(r.roots[root], path, key);
}

RegError RegOpenSubKey(RegKey* parent, const char* path, RegKey** key) {
    if (!key || !parent) return kRegInvalidParameter;
    *key = nullptr;
    Guard guard(TheRegistry().lock);
    return OpenBelow(Resolve(parent), path, key);
}

RegError RegCreateKey(RegRoot root, const char* path, RegKey** key) {
    if (!key || !ValidRoot(root)) return kRegInvalidParameter;
    *key = nullptr;
    Registry& r = TheRegistry();
    Guard guard(r.lock);
    return CreateBelow(r, r.roots[root], path, key);
}

RegError RegCreateSubKey(RegKey* parent, const char* path, RegKey** key) {
    if (!key || !parent) return kRegInvalidParameter;
    *key = nullptr;
    Registry& r = TheRegistry();
    Guard guard(r.lock);
    return CreateBelow(r, Resolve(parent), path, key);
}

// This frees the handle, not the key, which stays in the tree; hence no lock is taken. A null
// handle is harmless.
void RegCloseKey(RegKey* key) { delete key; }

RegError RegSetString(RegKey* key, const char* name, const std::string& value) {
    return SetValue(key, name, kRegString, value);
}

RegError RegSetNumber(RegKey* key, const char* name, uint32_t value) {
    // Numbers travel as bytes, so SetValue compares, stores and undoes them like the other types.
    return SetValue(key, name, kRegNumber, RegNumberBytes(value));
}

RegError RegSetBinary(RegKey* key, const char* name, const void* data, uint32_t size) {
    // Null data is accepted with size 0 and stores an empty block.
    if (!data && size > 0) return kRegInvalidParameter;
    return SetValue(key, name, kRegBinary, std::string(static_cast<const char*>(data), size));
}

RegError RegGetString(RegKey* key, const char* name, std::string* value) {
    return GetBytes(key, name, kRegString, value);
}

RegError RegGetNumber(RegKey* key, const char* name, uint32_t* value) {
    if (!value) return kRegInvalidParameter;
    std::string bytes;
    RegError error = GetBytes(key, name, kRegNumber, &bytes);
    if (error == kRegOk) *value = RegNumberOf(bytes);
    return error;
}

RegError RegGetBinary(RegKey* key, const char* name, std::string* bytes) {
    return GetBytes(key, name, kRegBinary, bytes);
}

RegError RegGetType(RegKey* key, const char* name, RegType* type) {
    if (!key || !type) return kRegInvalidParameter;
    RegValue found;
    RegError error = FindValue(key, name, nullptr, &found);
    if (error == kRegOk) *type = found.type;
    return error;
}

RegError RegSetMultiString(RegKey* key, const char* name, const std::vector<std::string>& items) {
    std::string bytes;
    for (const std::string& item : items) {
        // A zero inside an item would split it in two when the list is read back, so it is refused
        // before anything is stored.
        if (item.find('\0') != std::string::npos) return kRegInvalidParameter;
        bytes += item;
        bytes += '\0';
    }
    return SetValue(key, name, kRegMultiString, std::move(bytes));
}

RegError RegGetMultiString(RegKey* key, const char* name, std::vector<std::string>* items) {
    if (!items) return kRegInvalidParameter;
    std::string bytes;
    RegError error = GetBytes(key, name, kRegMultiString, &bytes);
    if (error != kRegOk) return error;
    items->clear();
    // A last item without its zero (a hand-edited file) is still an item.
    for (size_t start = 0; start < bytes.size();) {
        // The bytes "ab\0\0" give "ab" from 0 to 2, then an empty item at 3, and the loop stops at
        // 4. Without a final zero, find returns npos, and min takes the end of the data instead.
        size_t end = std::min(bytes.find('\0', start), bytes.size());
        items->push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    return kRegOk;
}

RegError RegGetDataSize(RegKey* key, const char* name, uint32_t* bytes) {
    if (!key || !bytes) return kRegInvalidParameter;
    RegValue found;
    RegError error = FindValue(key, name, nullptr, &found);
    if (error != kRegOk) return error;
    const uint32_t size = static_cast<uint32_t>(found.bytes.size());
    // A string is stored without its zero, so "abc" counts (3 + 1) * 2 = 8. Lists stored by
    // RegSetMultiString already hold their zeros: "ab\0c\0" is 5 bytes and counts 10.
    if (found.type == kRegString) *bytes = (size + 1) * 2;
    else if (found.type == kRegMultiString) *bytes = size * 2;
    else *bytes = size;
    return kRegOk;
}

RegError RegCountSubKeys(RegKey* key, uint32_t* count) {
    if (!key || !count) return kRegInvalidParameter;
    Guard guard(TheRegistry().lock);
    std::shared_ptr<RegNode> node = Resolve(key);
    if (!node) return kRegNotFound;
    *count = static_cast<uint32_t>(node->children.size());
    return kRegOk;
}

RegError RegGetSubKeyName(RegKey* key, uint32_t index, std::string* name) {
    if (!key || !name) return kRegInvalidParameter;
    Guard guard(TheRegistry().lock);
    std::shared_ptr<RegNode> node = Resolve(key);
    if (!node) return kRegNotFound;
    // Callers can list the keys by counting up from 0 until kRegNoMoreItems. Deleting a key moves
    // the later ones down by one index.
    if (index >= node->children.size()) return kRegNoMoreItems;
    *name = node->children[index]->name;
    return kRegOk;
}

RegError RegDeleteValue(RegKey* key, const char* name) {
    if (!key) return kRegInvalidParameter;
    Registry& r = TheRegistry();
    Guard guard(r.lock);
    std::shared_ptr<RegNode> node = Resolve(key);
    if (!node) return kRegNotFound;
    int index = RegValueIndex(node.get(), NameOf(name));
    if (index < 0) return kRegNotFound;
    RegValue removed = std::move(node->values[index]);
    node->values.erase(node->values.begin() + index);
    // The value goes back to its old index, so a failed delete leaves the order unchanged as well.
    return Commit(r, [&] { node->values.insert(node->values.begin() + index, std::move(removed)); });
}

RegError RegDeleteKey(RegKey* parent, const char* path) {
    std::vector<std::string> parts = RegSplitPath(path);
    // An empty path would name the parent itself, which cannot be deleted through its own handle.
    if (!parent || parts.empty()) return kRegInvalidParameter;
    Registry& r = TheRegistry();
    Guard guard(r.lock);
    std::shared_ptr<RegNode> base = Resolve(parent);
    if (!base) return kRegNotFound;
    std::string leaf = std::move(parts.back());
    parts.pop_back();
    // The walk stops one key above the target, because the erase happens in the holder's list: for
    // A\B\C it ends at B, and C is the leaf.
    std::shared_ptr<RegNode> holder = Walk(std::move(base), parts);
    int index = holder ? RegChildIndex(holder.get(), leaf) : -1;
    if (index < 0) return kRegNotFound;
    // Once `removed` goes out of scope nothing owns the subtree and its handles expire.
    std::shared_ptr<RegNode> removed = std::move(holder->children[index]);
    holder->children.erase(holder->children.begin() + index);
    return Commit(r, [&] { holder->children.insert(holder->children.begin() + index, std::move(removed)); });
}

RegError RegFlushKey(RegKey* key) {
    if (!key) return kRegInvalidParameter;
    Guard guard(TheRegistry().lock);
    // There is nothing to write; the result merely tells whether the handle still names a key.
    return Resolve(key) ? kRegOk : kRegNotFound;
}
