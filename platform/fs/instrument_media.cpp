/*
 * Keeps the faults of the SD card and the USB disk and moves their folders in and out. Capacity,
 * flags and latency sit in gMedia under gMediaLock, set by direct calls or from JSON text, and
 * FsMediumFault turns them into the error an access meets. Presence is not stored: a medium is in
 * while its host folder stands under its own name, so a pull is a rename. A writer takes
 * FsLockMediumSpace first, then asks FsMediumRoomFor, and keeps the lock until its bytes are
 * written.
 */
#include "platform/fs/instrument_media.h"

#include <dirent.h>
#include <jansson.h>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>

#include "platform/fs/instrument_media_internal.h"

namespace {

struct MediumState {
    int64_t capacity = -1;
    bool protect = false;
    bool fail = false;
    uint32_t latencyMs = 0;
    uint32_t generation = 0;
    uint32_t waiting = 0;  // accesses in their latency now
};

// Changed from the board socket's thread while the program's threads read
// and write files.
std::mutex gMediaLock;
// A new latency ends or lengthens the waits already begun.
std::condition_variable gLatencyChanged;
// Separate from gMediaLock: a write holds it while it asks for the faults.
std::mutex gSpaceLock;
// Index 0 is the SD card, 1 the USB disk, as StateOf maps them. The fields are read and changed
// under gMediaLock.
MediumState gMedia[2];

// Null for a medium without faults, such as the flash disk. Finding the pointer needs no lock,
// since the array never moves; using its fields does.
MediumState* StateOf(FsMedium medium) {
    if (medium == kFsSdCard) return &gMedia[0];
    if (medium == kFsUsbDisk) return &gMedia[1];
    return nullptr;
}

// The medium must be one StateOf knows, or the folder name comes back empty. The suffix also hides
// the files from instrument paths, which match a medium's whole name.
std::string AsideFolder(FsMedium medium) { return FsMediumFolder(medium) + ".removed"; }

bool IsHostFolder(const std::string& host) {
    struct stat st {};
    return stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Walks the whole tree on each call and adds up file lengths, not disk blocks. lstat keeps links
// from being followed or counted, so a link back to a parent cannot loop. A folder that cannot be
// opened counts as 0.
uint64_t BytesUnder(const std::string& folder) {
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return 0;
    uint64_t total = 0;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        const std::string path = folder + '/' + name;
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) total += BytesUnder(path);
        if (S_ISREG(st.st_mode)) total += static_cast<uint64_t>(st.st_size);
    }
    closedir(dir);
    return total;
}

// Releasing the root frees the whole tree; what json_object_get returns is borrowed from it and
// must not outlive it.
struct JsonFree {
    void operator()(json_t* value) const { json_decref(value); }
};
using JsonPtr = std::unique_ptr<json_t, JsonFree>;

struct MediumKey {
    const char* name;
    FsMedium medium;
};
const MediumKey kMediumKeys[] = {{"sd", kFsSdCard}, {"usb", kFsUsbDisk}};

// Answers false every time, so that a check can report and fail in one return statement.
bool Problem(std::string* error, const std::string& text) {
    if (error != nullptr) *error = text;
    return false;
}

// One medium's object: checked, and applied when `apply`.
bool ReadMedium(const char* name, FsMedium medium, json_t* object, bool apply, std::string* error) {
    const std::string where = std::string("\"media\": \"") + name + "\"";
    // The checks all come before the first change, so a bad value leaves this medium as it was.
    if (!json_is_object(object)) return Problem(error, where + " must be an object");
    const char* flags[] = {"inserted", "protect", "fail"};
    for (const char* flag : flags) {
        json_t* value = json_object_get(object, flag);
        if (value != nullptr && !json_is_boolean(value)) return Problem(error, where + ": \"" + flag + "\" must be true or false");
    }
    json_t* capacity = json_object_get(object, "capacity");
    const bool capacityOff = capacity != nullptr && json_is_false(capacity);
    // false means no limit and 0 a medium with no room at all; true, null, 1000.0 and negative
    // numbers are refused.
    if (capacity != nullptr && !capacityOff && (!json_is_integer(capacity) || json_integer_value(capacity) < 0)) {
        return Problem(error, where + ": \"capacity\" must be a number of bytes or false");
    }
    if (!apply) return true;
    json_t* inserted = json_object_get(object, "inserted");
    if (inserted != nullptr) json_is_true(inserted) ? FsInsertMedium(medium) : FsRemoveMedium(medium);
    if (capacity != nullptr) FsSetMediumCapacity(medium, capacityOff ? -1 : json_integer_value(capacity));
    if (json_t* protect = json_object_get(object, "protect")) FsSetMediumProtect(medium, json_is_true(protect));
    if (json_t* fail = json_object_get(object, "fail")) FsSetMediumFail(medium, json_is_true(fail));
    return true;
}

bool ReadMedia(const std::string& json, bool apply, std::string* error) {
    json_error_t jsonError;
    JsonPtr root(json_loadb(json.data(), json.size(), 0, &jsonError));
    if (!root || !json_is_object(root.get())) return Problem(error, "the file must hold one JSON object");
    json_t* media = json_object_get(root.get(), "media");
    // Text without the key is valid and changes nothing, but "media": null is refused below as not
    // an object.
    if (media == nullptr) return true;
    if (!json_is_object(media)) return Problem(error, "\"media\" must be an object of \"sd\" and \"usb\"");
    for (const MediumKey& key : kMediumKeys) {
        json_t* object = json_object_get(media, key.name);
        if (object != nullptr && !ReadMedium(key.name, key.medium, object, apply, error)) return false;
    }
    return true;
}

// The member pointer picks protect or fail. No wait needs waking: FsMediumFault reads both flags
// after its latency.
FsError SetFlag(FsMedium medium, bool MediumState::*flag, bool on) {
    std::lock_guard<std::mutex> hold(gMediaLock);
    MediumState* state = StateOf(medium);
    if (state == nullptr) return kFsInvalidParameter;
    state->*flag = on;
    return kFsOk;
}

}  // namespace

FsError FsMediumFault(FsMedium medium, FsAccess access) {
    std::unique_lock<std::mutex> hold(gMediaLock);
    MediumState* state = StateOf(medium);
    if (state == nullptr) return kFsOk;
    // A slow card is slow for whoever asks it. The wait is measured against
    // the latency set now, so that the board socket can end or lengthen it.
    const auto start = std::chrono::steady_clock::now();
    // Counted under the lock that wait_until gives up while it sleeps, so FsGetMediumFaults can
    // see the waiting accesses.
    ++state->waiting;
    for (;;) {
        // Worked out anew after each wake. With 500 ms set and 200 ms gone, a new latency of 100
        // ends the wait at once, and one of 800 leaves 600 ms to go. The loop also absorbs
        // spurious wakes.
        const auto until = start + std::chrono::milliseconds(state->latencyMs);
        if (std::chrono::steady_clock::now() >= until) break;
        gLatencyChanged.wait_until(hold, until);
    }
    --state->waiting;
    // Read after the wait, so a fault set meanwhile counts for this access. Failure goes before
    // protection: a write to a medium with both gets kFsWriteFault.
    if (state->fail) return access == kFsWriteAccess ? kFsWriteFault : kFsReadFault;
    if (state->protect && access == kFsWriteAccess) return kFsWriteProtect;
    return kFsOk;
}

uint32_t FsMediumGeneration(FsMedium medium) {
    std::lock_guard<std::mutex> hold(gMediaLock);
    const MediumState* state = StateOf(medium);
    return state == nullptr ? 0 : state->generation;
}

// The lock passes to the caller and ends with the returned object. Take it before gMediaLock,
// never the other way round, since the calls made under it lock gMediaLock.
std::unique_lock<std::mutex> FsLockMediumSpace() { return std::unique_lock<std::mutex>(gSpaceLock); }

FsError FsMediumRoomFor(FsMedium medium, uint64_t growth) {
    uint64_t freeBytes = 0;
    // No growth is no reason to walk the tree, so rewriting bytes in place passes even on an
    // overfull medium.
    if (growth == 0 || !FsMediumCapacitySpace(medium, &freeBytes, nullptr)) return kFsOk;
    // An exact fit is allowed: with a capacity of 1000 and 900 used, 100 more bytes pass and 101
    // do not.
    return growth > freeBytes ? kFsDiskFull : kFsOk;
}

bool FsMediumCapacitySpace(FsMedium medium, uint64_t* freeBytes, uint64_t* totalBytes) {
    // Copied out under the lock, so that the walk over the files does not hold up every other
    // access.
    int64_t capacity = -1;
    {
        std::lock_guard<std::mutex> hold(gMediaLock);
        const MediumState* state = StateOf(medium);
        if (state != nullptr) capacity = state->capacity;
    }
    if (capacity < 0) return false;
    const uint64_t used = BytesUnder(FsMediumFolder(medium));
    const uint64_t limit = static_cast<uint64_t>(capacity);
    // Files may already exceed a capacity set later: 1200 bytes against 1000 give 0 free, where
    // the unsigned subtraction would wrap to a huge number.
    if (freeBytes != nullptr) *freeBytes = used >= limit ? 0 : limit - used;
    if (totalBytes != nullptr) *totalBytes = limit;
    return true;
}

FsError FsInsertMedium(FsMedium medium) {
    // With no root set, the folder would be sought directly under the host's "/".
    if (StateOf(medium) == nullptr || FsRoot().empty()) return kFsInvalidParameter;
    const std::string folder = FsMediumFolder(medium);
    if (IsHostFolder(folder)) return kFsOk;
    const std::string aside = AsideFolder(medium);
    // Only the plain ".removed" folder comes back; numbered ones stay aside. With none aside, an
    // empty medium is made.
    if (IsHostFolder(aside)) return std::rename(aside.c_str(), folder.c_str()) == 0 ? kFsOk : kFsGeneralFailure;
    return mkdir(folder.c_str(), 0777) == 0 ? kFsOk : kFsGeneralFailure;
}

FsError FsRemoveMedium(FsMedium medium) {
    MediumState* state = StateOf(medium);
    if (state == nullptr || FsRoot().empty()) return kFsInvalidParameter;
    {
        std::lock_guard<std::mutex> hold(gMediaLock);
        // Raised before the folder moves, so files opened earlier are already out of date when
        // their folder goes.
        ++state->generation;
    }
    const std::string folder = FsMediumFolder(medium);
    if (!IsHostFolder(folder)) return kFsOk;
    // A folder set aside before and never put back (a medium made by hand
    // meanwhile) keeps its place; this one takes the next free name.
    std::string aside = AsideFolder(medium);
    // The second one set aside becomes "SD card.removed.2", the next "SD card.removed.3".
    for (int n = 2; IsHostFolder(aside); ++n) aside = AsideFolder(medium) + "." + std::to_string(n);
    return std::rename(folder.c_str(), aside.c_str()) == 0 ? kFsOk : kFsGeneralFailure;
}

FsError FsSetMediumCapacity(FsMedium medium, int64_t capacity) {
    std::lock_guard<std::mutex> hold(gMediaLock);
    MediumState* state = StateOf(medium);
    if (state == nullptr) return kFsInvalidParameter;
    // Any negative value becomes -1, the one mark for no limit; 0 stays a real capacity.
    state->capacity = capacity < 0 ? -1 : capacity;
    return kFsOk;
}

FsError FsSetMediumLatency(FsMedium medium, uint32_t milliseconds) {
    std::lock_guard<std::mutex> hold(gMediaLock);
    MediumState* state = StateOf(medium);
    if (state == nullptr) return kFsInvalidParameter;
    state->latencyMs = milliseconds;
    // Both media share the condition, so waits on the other one wake too, find their time
    // unchanged and sleep on.
    gLatencyChanged.notify_all();
    return kFsOk;
}

FsError FsSetMediumProtect(FsMedium medium, bool on) { return SetFlag(medium, &MediumState::protect, on); }

FsError FsSetMediumFail(FsMedium medium, bool on) { return SetFlag(medium, &MediumState::fail, on); }

FsMediumFaults FsGetMediumFaults(FsMedium medium) {
    FsMediumFaults faults;
    // Looks at the host's disk, so it runs before the lock is taken. A medium without state still
    // gets its presence, with the defaults for the rest.
    faults.present = FsMediumPresent(medium);
    std::lock_guard<std::mutex> hold(gMediaLock);
    const MediumState* state = StateOf(medium);
    if (state == nullptr) return faults;
    faults.capacity = state->capacity;
    faults.protect = state->protect;
    faults.fail = state->fail;
    faults.latencyMs = state->latencyMs;
    faults.waiting = state->waiting;
    return faults;
}

void FsClearMediumFaults() {
    std::lock_guard<std::mutex> hold(gMediaLock);
    // generation stays, or files opened before a pull could match again. waiting stays too: the
    // accesses still in their wait will each take one off, and from 0 that would wrap.
    for (MediumState& state : gMedia) {
        state.capacity = -1;
        state.protect = false;
        state.fail = false;
        state.latencyMs = 0;
    }
    gLatencyChanged.notify_all();
}

bool FsReadMediaSettings(const std::string& json, std::string* error) { return ReadMedia(json, false, error); }

bool FsApplyMediaSettings(const std::string& json, std::string* error) {
    // The first pass only checks. Without it, a mistake under "usb" would be found after "sd" had
    // been applied.
    return ReadMedia(json, false, error) && ReadMedia(json, true, error);
}

bool FsMediaSettingsKeyKnown(const std::string& key) { return key == "media"; }
