// The HTTP service as a browser page or a script reaches it: plain HTTP
// requests over TCP against the running instrument.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <jansson.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "tests/system/file_bytes.h"
#include "tests/system/instrument_harness.h"
#include "tests/system/loopback_client.h"
#include "tests/system/setup_offsets.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kHttpPort = 8080;
// Longer than any wait of the service: a connection it has not closed by
// then it would never close.
constexpr int kAnswerWaitMs = InstrumentProcess::kWaitMs;

// One client carries one exchange: the end of an answer is taken from the server's close, not from
// Content-Length, and closed_ is never reset.
class HttpClient : public LoopbackClient {
public:
    using LoopbackClient::LoopbackClient;
    // Everything until the server closes; closed() tells whether it did
    // within the wait.
    std::string ReadToClose(int waitMs = kAnswerWaitMs) {
        std::string all;
        // One deadline covers the whole read, so a server that sends a byte now and then cannot
        // stretch the wait.
        const auto end = Clock::now() + std::chrono::milliseconds(waitMs);
        char buffer[65536];
        while (Clock::now() < end) {
            pollfd entry{fd_, POLLIN, 0};
            // The clock may pass the end after the loop's test. The remainder is then held at 0,
            // because poll takes a negative timeout as a wait without limit.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
            // A timeout (0) or a poll error (-1) leaves closed_ false, which is how a test tells a
            // connection left open from one the server ended.
            if (poll(&entry, 1, static_cast<int>(std::max<long>(left, 0))) <= 0) break;
            const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
            // 0 is an orderly close, a negative result an error such as a reset. Both count as
            // closed, and the bytes received before are still returned.
            if (n <= 0) {
                closed_ = true;
                break;
            }
            all.append(buffer, static_cast<size_t>(n));
        }
        return all;
    }
    bool closed() const { return closed_; }

private:
    bool closed_ = false;
};

// The head includes the status line and the blank line that ends it. Without that blank line only
// status and closed are filled, and head and body stay empty.
struct Answer {
    std::string status;
    std::string head;
    std::string body;
    bool closed = false;
};

Answer Split(const std::string& all, bool closed) {
    Answer answer;
    answer.closed = closed;
    // In "HTTP/1.1 200 OK\r\nA: b\r\n\r\nxy" the blank line is found at 21: the head is the first
    // 25 characters and the body "xy". Keeping those four characters in the head lets a search for
    // "\r\nName: value\r\n" match the last header too.
    const size_t end = all.find("\r\n\r\n");
    answer.status = all.substr(0, all.find("\r\n"));
    if (end == std::string::npos) return answer;
    answer.head = all.substr(0, end + 4);
    answer.body = all.substr(end + 4);
    return answer;
}

class RestSystem : public ::testing::Test {
protected:
    // The record is placed before the start, so that it is there when the instrument comes up;
    // ConfigAndFileList expects it as the only folder's first item. A failed assertion here keeps
    // the test body from running.
    void SetUp() override {
        instrument.PlaceFile("SD card/FolderREC/File_Record_0001.rec", "record");
        ASSERT_TRUE(instrument.StartAndWaitReady());
    }
    // A test may stop the instrument itself, as FileConfigIsTheSavedSetupFile does; only one still
    // running is stopped here.
    void TearDown() override {
        if (instrument.Running()) {
            EXPECT_EQ(instrument.Stop(), 0) << instrument.Log();
        }
    }
    int Port() const { return instrument.Port(kHttpPort); }

    // Opens a new connection for each request. The checks are EXPECT because gtest's ASSERT macros
    // return without a value and do not compile in a function that returns one.
    Answer Request(const std::string& request) {
        HttpClient client(Port());
        EXPECT_TRUE(client.connected());
        EXPECT_TRUE(client.Send(request));
        const std::string all = client.ReadToClose();
        return Split(all, client.closed());
    }
    // The caller owns the returned reference and releases it with json_decref. After a parse error
    // it is null, which jansson's accessors accept, so later checks fail instead of crashing.
    json_t* Json(const std::string& path) {
        const Answer answer = Request("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:8080\r\n\r\n");
        EXPECT_EQ(answer.status, "HTTP/1.1 200 OK") << path;
        EXPECT_TRUE(answer.closed) << path;
        // The line ends on both sides make the number match whole: a body of 12 bytes is not
        // satisfied by a length of 120.
        const std::string length = "\r\nContent-Length: " + std::to_string(answer.body.size()) + "\r\n";
        EXPECT_NE(answer.head.find(length), std::string::npos) << answer.head;
        json_error_t error;
        json_t* root = json_loads(answer.body.c_str(), 0, &error);
        EXPECT_NE(root, nullptr) << path << ": " << error.text;
        return root;
    }

    InstrumentProcess instrument{"rest"};
};

double ShownValue(InstrumentProcess& instrument, const std::string& channel) {
    const std::string answer = instrument.Command("value " + channel);
    const size_t equals = answer.find('=');
    EXPECT_EQ(answer.rfind("ok value " + channel + "=", 0), 0u) << answer;
    // NaN makes each later comparison false, so an answer without a value can neither end a wait
    // nor pass a check. stod reads the leading number and ignores text after it.
    return equals == std::string::npos ? NAN : std::stod(answer.substr(equals + 1));
}

double ValueOf(json_t* values, size_t channel) {
    // The inner calls return borrowed references, so nothing is released here. json_real_value
    // gives 0.0 for a missing entry and also for a JSON integer: the value has to be written with
    // a decimal point or exponent.
    return json_real_value(json_object_get(json_array_get(values, channel), "value"));
}

TEST_F(RestSystem, ValuesFollowTheInputs) {
    ASSERT_EQ(instrument.Command("signal A1 dc 2.5").rfind("ok", 0), 0u);
    json_t* values = nullptr;
    const auto deadline = Clock::now() + std::chrono::milliseconds(InstrumentProcess::kWaitMs);
    do {
        // Releases the array of the round before; on the first round it is null, which json_decref
        // ignores. The last array fetched outlives the loop for the checks below, also when the
        // deadline ends it.
        json_decref(values);
        values = Json("/values");
        ASSERT_TRUE(json_is_array(values));
        // The body is built from each tick's frame and the shown value on the
        // slow pass: both have taken the new level once they agree on it.
        if (std::fabs(ValueOf(values, 0) - 2.5) < 0.05 && std::fabs(ShownValue(instrument, "A1") - 2.5) < 0.05)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (Clock::now() < deadline);
    // Asserted before the entries are read: json_array_get returns null past the end, so the check
    // that entry 244 has no unit would also pass on a shorter array.
    ASSERT_EQ(json_array_size(values), 245u);
    EXPECT_NEAR(ValueOf(values, 0), 2.5, 0.05);
    EXPECT_NEAR(ValueOf(values, 0), ShownValue(instrument, "A1"), 0.05);
    EXPECT_STREQ(json_string_value(json_object_get(json_array_get(values, 0), "channel")), "A1");
    EXPECT_EQ(json_object_get(json_array_get(values, 244), "unit"), nullptr);
    json_decref(values);
}

TEST_F(RestSystem, ConfigAndFileList) {
    json_t* config = Json("/config");
    EXPECT_EQ(json_array_size(json_object_get(config, "channelConfiguration")), 256u);
    json_decref(config);

    json_t* files = Json("/filelist");
    ASSERT_EQ(json_array_size(files), 1u);
    // Folder and file are borrowed from the list, so the list is released only after their last
    // use.
    json_t* folder = json_array_get(files, 0);
    EXPECT_STREQ(json_string_value(json_object_get(folder, "text")), "FolderREC");
    json_t* file = json_array_get(json_object_get(folder, "items"), 0);
    EXPECT_STREQ(json_string_value(json_object_get(file, "url")),
                 "http://127.0.0.1/FileSystem/FolderREC/File_Record_0001.rec");
    EXPECT_STREQ(json_string_value(json_object_get(file, "imageUrl")), "images/rec.png");
    json_decref(files);
}

TEST_F(RestSystem, FileConfigIsTheSavedSetupFile) {
    // The chart page the cover leads to stores the channels it shows after
    // it loads: the setup is downloaded once it has, as it is saved then.
    ASSERT_TRUE(instrument.WaitPage(10));
    Answer answer;
    // The answer is captured by reference, so the last download stays for the checks below. The
    // result of the wait is not looked at: after a timeout those checks judge that last answer.
    instrument.WaitUntil([&] {
        answer = Request("GET /fileConfig HTTP/1.1\r\n\r\n");
        // The size is tested first, so the search starts inside the body. It finds the first
        // non-zero byte from kShownChannels on; if there is none, npos is larger than the bound
        // and the wait goes on.
        return answer.body.size() == kSetupSize &&
               answer.body.find_first_not_of('\0', kShownChannels) < kShownChannels + kShownChannelsSize;
    });
    EXPECT_EQ(answer.status, "HTTP/1.1 200 OK");
    EXPECT_NE(answer.head.find("\r\nContent-Disposition: attachement;filename = \"myCurrentConfig.cnf\"\r\n"),
              std::string::npos)
        << answer.head;
    ASSERT_EQ(answer.body.size(), kSetupSize);
    // The saved file is read only after the instrument has ended, so it can no longer change under
    // the comparison.
    ASSERT_EQ(instrument.Stop(), 0);
    const std::string saved = ReadFile(instrument.root() / "FlashDisk/qes580.cnf");
    ASSERT_EQ(saved.size(), kSetupSize);
    EXPECT_EQ(answer.body.substr(0, 19), saved.substr(0, 19)) << "version word and device name";
    // Compared inside EXPECT_TRUE, so that a difference does not print two binary images; the
    // shorter check above shows the first 19 bytes.
    EXPECT_TRUE(answer.body == saved) << "the download is the image the instrument saves";
}

TEST_F(RestSystem, RefusedRequestsGetTheirStatus) {
    struct Case {
        std::string request;
        const char* status;
    };
    // The last length has twenty digits and is above 18446744073709551615, the largest 64-bit
    // number, so it cannot be stored as a size. OPTIONS is the one case here that succeeds, and it
    // too comes without a body.
    const Case cases[] = {
        {"OPTIONS /values HTTP/1.1\r\n\r\n", "HTTP/1.1 200 OK"},
        {"GET /values HTTP/1.0\r\n\r\n", "HTTP/1.1 412 Precondition Failed"},
        {"PUT /config HTTP/1.1\r\n\r\n", "HTTP/1.1 501 Not Implemented"},
        {"DELETE /config HTTP/1.1\r\n\r\n", "HTTP/1.1 501 Not Implemented"},
        {"GET /index.html HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found"},
        {"GET /" + std::string(600, 'x') + " HTTP/1.1\r\n\r\n", "HTTP/1.1 400 Bad Request"},
        {"GET /values HTTP/1.1\r\nContent-Length: 99999999999999999999\r\n\r\n", "HTTP/1.1 400 Bad Request"},
    };
    for (const Case& c : cases) {
        const Answer answer = Request(c.request);
        // Only the first 40 characters name the case, which keeps the path of 600 letters out of
        // the message.
        EXPECT_EQ(answer.status, c.status) << c.request.substr(0, 40);
        EXPECT_TRUE(answer.body.empty()) << c.request.substr(0, 40);
        EXPECT_NE(answer.head.find("\r\nConnection: close\r\n"), std::string::npos) << c.request.substr(0, 40);
        EXPECT_TRUE(answer.closed) << c.request.substr(0, 40);
    }
}

TEST_F(RestSystem, StalledClientsAreLetGo) {
    // Connects and sends nothing: closed without a byte of answer.
    HttpClient silent(Port());
    ASSERT_TRUE(silent.connected());
    // The client keeps its own end open while it reads, so the close can only come from the
    // service.
    EXPECT_EQ(silent.ReadToClose(), "");
    EXPECT_TRUE(silent.closed());

    // Announces more body than it sends and keeps the connection open.
    HttpClient stalled(Port());
    ASSERT_TRUE(stalled.connected());
    // Ten of the hundred announced bytes are sent. The service has to give up on the other ninety
    // by itself, and unlike the silent client this one is told so with a status.
    ASSERT_TRUE(stalled.Send("GET /values HTTP/1.1\r\nContent-Length: 100\r\n\r\n0123456789"));
    const std::string all = stalled.ReadToClose();
    const Answer answer = Split(all, stalled.closed());
    EXPECT_EQ(answer.status, "HTTP/1.1 400 Bad Request");
    EXPECT_TRUE(answer.closed);

    // The service goes on serving.
    EXPECT_EQ(Request("OPTIONS /values HTTP/1.1\r\n\r\n").status, "HTTP/1.1 200 OK");
}

}  // namespace
