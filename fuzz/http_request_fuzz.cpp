// Any bytes as one HTTP request from a client that then stops sending: the
// service must stay within its buffers, answer at most once with a whole
// head, and end the connection.
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "acquisition/sample_fifo.h"
#include "core/channel_scale.h"
#include "platform/fs/instrument_fs.h"
#include "platform/os/os_sync.h"
#include "remote/rest_service.h"

namespace {

// A card with a folder and a file, so that the file list has links to build.
void PrepareInstrument() {
    const std::filesystem::path root = std::filesystem::temp_directory_path() / "qes_http_fuzz";
    std::filesystem::create_directories(root / "FlashDisk");
    std::filesystem::create_directories(root / "SD card" / "FolderREC");
    std::ofstream(root / "SD card" / "FolderREC" / "File_Record_0001.rec") << "r";
    FsSetRoot(root.string());
    for (int c = 0; c < 244; ++c) {
        gScaleBottom[c] = -10.0f;
        gScaleTop[c] = 10.0f;
        gCodeScale[c] = 20.0f / 65536.0f;
        gCodeOffset[c] = 32768.0f;
    }
}

std::string ReadAll(int fd) {
    std::string all;
    char buffer[65536];
    for (;;) {
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return all;
        all.append(buffer, static_cast<size_t>(n));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool prepared = (PrepareInstrument(), true);
    (void)prepared;
    // What a socket pair holds before the sender blocks.
    if (size > 65536) return 0;
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) abort();
    if (size > 0 && send(ends[1], data, size, MSG_NOSIGNAL) != static_cast<ssize_t>(size)) abort();
    shutdown(ends[1], SHUT_WR);
    std::thread server([&ends] {
        ServeRestConnection(ends[0]);
        shutdown(ends[0], SHUT_WR);
    });
    const std::string answer = ReadAll(ends[1]);
    server.join();
    close(ends[0]);
    close(ends[1]);
    if (answer.empty()) return 0;
    if (answer.rfind("HTTP/1.1 ", 0) != 0) abort();
    const size_t headEnd = answer.find("\r\n\r\n");
    if (headEnd == std::string::npos) abort();
    const std::string head = answer.substr(0, headEnd + 4);
    if (head.find("\r\nConnection: close\r\n") == std::string::npos) abort();
    // One answer: the head, and exactly the body it announces.
    const size_t length = head.find("\r\nContent-Length: ");
    const size_t body = length == std::string::npos ? 0 : std::stoul(head.substr(length + 18));
    if (answer.size() != head.size() + body) abort();
    return 0;
}
