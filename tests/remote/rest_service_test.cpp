/*
 * Checks a small HTTP service at three depths: text functions called directly, single handlers,
 * and whole requests over a socket pair. The table tests compare exact codes, heads, numbers and
 * links for literal inputs. The socket tests share a fixture that resets the global setup and
 * measurement state, runs the server on its own thread and plays the client, reading the answer to
 * its end before it joins the thread. JSON bodies are parsed and compared with the state written
 * beforehand. That state is global, so the tests change it only while no server thread is running.
 */
#include "core/clock_time.h"
#include "remote/rest_service.h"

#include <gtest/gtest.h>
#include <jansson.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "acquisition/frame_records.h"
#include "acquisition/sample_fifo.h"
#include "core/channel_print_format.h"
#include "core/channel_scale.h"
#include "core/instrument_locks.h"
#include "core/setup_record.h"
#include "core/unit_texts.h"
#include "platform/fs/fs_temp_root.h"
#include "platform/os/os_sync.h"
#include "remote/rest_endpoints.h"

namespace {

// ---- Routing and the fixed texts

TEST(RestRouting, EveryHeadGetsItsRoute) {
    struct Case {
        const char* head;
        int status;
        RestHandler handler;
        int code;  // the answer's code when no handler runs
    };
    // The rows also pin the order of the checks. The lower-case http/1.1 row is refused for its
    // version although its method is OPTIONS, so the version is judged first. /config/values goes
    // to the values handler, so /values wins over /config when both occur in the head.
    const Case cases[] = {
        {"GET /filelist HTTP/1.1\r\n\r\n", kRouteRunHandler, RestGetFileList, 0},
        {"GET /values HTTP/1.1\r\n\r\n", kRouteRunHandler, RestGetValues, 0},
        {"GET /config HTTP/1.1\r\n\r\n", kRouteRunHandler, RestGetConfig, 0},
        {"GET /fileConfig HTTP/1.1\r\n\r\n", kRouteRunHandler, RestGetConfigFile, 0},
        {"OPTIONS /values HTTP/1.1\r\n\r\n", kRouteOptions, nullptr, 0},
        {"GET /values HTTP/1.0\r\n\r\n", kRouteNotHttp11, nullptr, -5},
        {"DELETE /config HTTP/1.1\r\n\r\n", kRouteMethodNotAllowed, nullptr, -9},
        {"PUT /config HTTP/1.1\r\n\r\n", kRouteMethodNotAllowed, nullptr, -9},
        {"GET /index.html HTTP/1.1\r\n\r\n", kRouteNoEndpoint, nullptr, -2},
        // Searched anywhere in the head, and case-sensitively.
        {"GET /index.html HTTP/1.1\r\nReferer: http://host/values\r\n\r\n", kRouteRunHandler, RestGetValues, 0},
        {"GET /Values HTTP/1.1\r\n\r\n", kRouteNoEndpoint, nullptr, -2},
        {"get /values HTTP/1.1\r\n\r\n", kRouteMethodNotAllowed, nullptr, -9},
        {"GET /config/values HTTP/1.1\r\n\r\n", kRouteRunHandler, RestGetValues, 0},
        {"OPTIONS /nothing http/1.1\r\n\r\n", kRouteNotHttp11, nullptr, -5},
        {"", kRouteNotHttp11, nullptr, -5},
    };
    for (const Case& c : cases) {
        const RestRoute route = RouteRestRequest(c.head);
        EXPECT_EQ(route.status, c.status) << c.head;
        EXPECT_EQ(route.handler, c.handler) << c.head;
        // A handler answers with codes of its own.
        if (c.handler == nullptr) {
            EXPECT_EQ(RestCodeOfRoute(route.status), c.code) << c.head;
        }
    }
}

TEST(RestRouting, RouteStatusesMapToTheirCodes) {
    // Each pair is a route status and the answer code it must give. Statuses 0, 6, 9 and -1 all
    // fall to -9, so a status outside the range still gets a definite code, and only 7 maps to 0,
    // the code of a 200 answer.
    const int expected[][2] = {{0, -9}, {1, -1}, {2, -2}, {3, -5}, {4, -6}, {5, -7},
                               {6, -9}, {7, 0},  {8, -13}, {9, -9}, {-1, -9}};
    for (const auto& row : expected) EXPECT_EQ(RestCodeOfRoute(row[0]), row[1]) << row[0];
}

TEST(RestTexts, StatusTable) {
    struct Case {
        int code;
        const char* http;
        const char* reason;
    };
    // The last four codes have no text and must give empty strings, not null pointers:
    // EXPECT_STREQ treats null and "" as different, and a null would also be unfit for building a
    // status line.
    const Case cases[] = {
        {0, "200", "OK"},          {1, "201", "Created"},
        {2, "204", "No Content"},  {-1, "400", "Bad Request"},
        {-2, "404", "Not Found"},  {-3, "409", "Conflict"},
        {-4, "410", "Gone"},       {-5, "412", "Precondition Failed"},
        {-6, "415", "Unsupported Media Type"}, {-7, "417", "Expectation Failed"},
        {-8, "500", "Internal Server Error"},  {-9, "501", "Not Implemented"},
        {-10, "503", "Service Unavailable"},   {-13, "401", "Unauthorized"},
        {-11, "", ""}, {-12, "", ""}, {3, "", ""}, {200, "", ""},
    };
    for (const Case& c : cases) {
        const HttpStatus status = HttpStatusText(c.code);
        EXPECT_STREQ(status.code, c.http) << c.code;
        EXPECT_STREQ(status.reason, c.reason) << c.code;
    }
}

TEST(RestTexts, DateText) {
    ClockTime time{};
    time.seconds = 5;
    time.minutes = 4;
    time.hours = 23;
    time.day = 9;
    // Months count from 0 and years from 1900, while the day is already 1-based: month 0 and years
    // 124 with day 9 print as 2024-01-09, and month 11 further down prints as 12.
    time.month = 0;
    time.years = 124;
    time.milliseconds = 7;
    char text[64];
    FormatHttpDateOf(time, text, sizeof text);
    EXPECT_STREQ(text, "2024-01-09 23:04:05.007");
    time.month = 11;
    // A negative millisecond count must print as 000, so the field keeps its three digits and the
    // text its fixed length.
    time.milliseconds = -1;  // no milliseconds known
    FormatHttpDateOf(time, text, sizeof text);
    EXPECT_STREQ(text, "2024-12-09 23:04:05.000");
}

// The head with its date line replaced by "Date: *"; the date line itself
// must have the date text's form.
std::string HeadWithoutDate(int code, size_t length, int kind, const char* name) {
    char head[512];
    // The returned size leaves out the terminating zero, which is what the comparison with strlen
    // checks.
    const size_t written = BuildHttpResponseHead(code, length, head, sizeof head, kind, name);
    EXPECT_EQ(written, strlen(head));
    // The clock moves between runs, so the date cannot be part of an expected text. The pattern
    // takes in the line breaks on both sides, which proves the date stands on a line of its own
    // between two others.
    const std::regex date("\r\nDate: \\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\\.\\d{3}\r\n");
    EXPECT_TRUE(std::regex_search(head, date)) << head;
    return std::regex_replace(std::string(head), date, "\r\nDate: *\r\n");
}

TEST(RestTexts, ResponseHeadsByteForByte) {
    const std::string allowHeaders =
        "Access-Control-Allow-Headers: access-control-allow-origin, origin, content-type, accept\r\n";
    // The head without a body has its own line order: Accept-Language comes first and OPTIONS is
    // not among the methods. It ends with the empty line that closes the head.
    const std::string noBody = "Accept-Language: en-US, fr-FR\r\nAccess-Control-Allow-Origin: * \r\n"
                               "Access-Control-Allow-Methods: POST, GET\r\n" + allowHeaders +
                               "Connection: close\r\n\r\n";
    // This part stops before the empty line, because the content type and length, and for an
    // attachment its name, still follow it in the expected texts.
    const std::string withBody = "Access-Control-Allow-Origin: * \r\nAccess-Control-Allow-Methods: POST, GET, OPTIONS\r\n" +
                                 allowHeaders + "Accept-Language: en-US, fr-FR\r\nConnection: close\r\n";
    struct Case {
        int code;
        size_t length;
        int kind;
        const char* name;
        std::string expected;
    };
    const Case cases[] = {
        {0, 0, kHttpTextBody, nullptr, "HTTP/1.1 200 OK\r\nDate: *\r\n" + noBody},
        {-5, 0, kHttpTextBody, nullptr, "HTTP/1.1 412 Precondition Failed\r\nDate: *\r\n" + noBody},
        {-11, 0, kHttpTextBody, nullptr, "HTTP/1.1  \r\nDate: *\r\n" + noBody},
        // No body: the short head whatever the kind.
        {0, 0, kHttpAttachment, "a.cnf", "HTTP/1.1 200 OK\r\nDate: *\r\n" + noBody},
        {0, 1234, kHttpTextBody, nullptr,
         "HTTP/1.1 200 OK\r\nDate: *\r\n" + withBody + "Content-Type: text/plain\r\nContent-Length: 1234\r\n\r\n"},
        {0, 34008, kHttpAttachment, "myCurrentConfig.cnf",
         "HTTP/1.1 200 OK\r\nDate: *\r\n" + withBody +
             "Content-Type: application/octet-stream\r\nContent-Length: 34008\r\n"
             "Content-Disposition: attachement;filename = \"myCurrentConfig.cnf\"\r\n\r\n"},
        // An attachment needs a name.
        {0, 5, kHttpAttachment, "",
         "HTTP/1.1 200 OK\r\nDate: *\r\n" + withBody + "Content-Type: text/plain\r\nContent-Length: 5\r\n\r\n"},
    };
    // The comparison is byte for byte, so header order, the blank after the asterisk and the
    // doubled blank of an unknown code's status line all count.
    for (const Case& c : cases) EXPECT_EQ(HeadWithoutDate(c.code, c.length, c.kind, c.name), c.expected);
}

TEST(RestTexts, AHeadNeverOverrunsItsBuffer) {
    // The buffer is longer than the size passed on, so the bytes behind the limit keep their 'x'
    // and reveal a write past it. With size 32 the text is cut to 31 characters, the zero lands at
    // index 31 and index 32 stays untouched.
    char small[40];
    memset(small, 'x', sizeof small);
    EXPECT_EQ(BuildHttpResponseHead(0, 34008, small, 32, kHttpAttachment, "myCurrentConfig.cnf"), 31u);
    EXPECT_EQ(small[31], '\0');
    EXPECT_EQ(small[32], 'x');
}

TEST(RestTexts, HeaderNumbers) {
    const char* name = "Content-Length: ";
    struct Case {
        const char* text;
        int64_t expected;
    };
    // An absent header gives -1, while a present but malformed one gives kHeaderNumberInvalid, so
    // a caller can tell no body from a bad length. Both 9223372036854775807 and
    // 9999999999999999999 have 19 digits but only the first fits an int64_t, so counting digits is
    // not enough. Blanks around the number are accepted, the end of the text ends it as well as a
    // line break does, and the first of two equal headers counts.
    const Case cases[] = {
        {"GET / HTTP/1.1\r\nContent-Length: 12\r\n\r\n", 12},
        {"GET / HTTP/1.1\r\n\r\n", -1},
        {"Content-length: 12\r\n", -1},
        {"Content-Length: 0\r\n", 0},
        {"Content-Length: 42", 42},
        {"Content-Length:   7 \r\n", 7},
        {"Content-Length: 3\r\nContent-Length: 9\r\n", 3},
        {"Content-Length: 9223372036854775807\r\n", INT64_MAX},
        {"Content-Length: 9999999999999999999\r\n", kHeaderNumberInvalid},
        {"Content-Length: 12345678901234567890\r\n", kHeaderNumberInvalid},
        {"Content-Length: -5\r\n", kHeaderNumberInvalid},
        {"Content-Length: abc\r\n", kHeaderNumberInvalid},
        {"Content-Length: 12abc\r\n", kHeaderNumberInvalid},
        {"Content-Length: \r\n", kHeaderNumberInvalid},
        {"Content-Length: ", kHeaderNumberInvalid},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseHeaderNumber(c.text, name), c.expected) << c.text;
}

TEST(RestTexts, IconsByLink) {
    // The extension is looked for anywhere in the link and with exact case. That is why x.rec.bmp
    // gets the rec icon, a folder called a.cnf decides for the bmp inside it, and .Rec or .BMP
    // fall back to the plain file icon.
    const char* cases[][2] = {
        {"http://h/FileSystem/FolderREC/File_Record_0001.rec", "images/rec.png"},
        {"http://h/FileSystem/qes580.cnf", "images/cnf.png"},
        {"http://h/FileSystem/FolderBMP/BMP0001.bmp", "images/picture.png"},
        {"http://h/FileSystem/notes.txt", "images/file.png"},
        {"http://h/FileSystem/EPA_0001.Rec", "images/file.png"},
        {"http://h/FileSystem/a.BMP", "images/file.png"},
        {"http://h/FileSystem/x.rec.bmp", "images/rec.png"},
        {"http://h/FileSystem/a.cnf/b.bmp", "images/cnf.png"},
    };
    for (const auto& c : cases) EXPECT_STREQ(IconForFileName(c[0]), c[1]) << c[0];
}

TEST(RestTexts, Latin1BytesBecomeUtf8) {
    // Bytes below 0x80 stay as they are and the others become two bytes. 0xE9 gives 0xC0 | (0xE9
    // >> 6) = 0xC3 and 0x80 | (0xE9 & 0x3F) = 0xA9. The literal "\xB0" "C" is split because C is a
    // hex digit and would otherwise be read as part of the escape.
    const char* cases[][2] = {
        {"abc 123", "abc 123"},
        {"Temp\xE9rature", "Temp\xC3\xA9rature"},
        {"\xB0" "C", "\xC2\xB0" "C"},
        {"\xFF\x80", "\xC3\xBF\xC2\x80"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Latin1ToUtf8(c[0]), c[1]) << c[0];
}

// Takes finite values only. For NaN or an infinity json_real returns null, the dump then fails and
// the assertion below stops the check, so callers filter such values out first.
void ExpectWrittenAsJanssonDumpsIt(double value) {
    json_t* real = json_real(value);
    // JSON_ENCODE_ANY is needed because the value is a bare real; without it Jansson dumps only
    // arrays and objects.
    char* expected = json_dumps(real, JSON_ENCODE_ANY);
    json_decref(real);
    ASSERT_NE(expected, nullptr);
    char text[kJsonRealTextSize];
    const size_t length = FormatJsonReal(value, text);
    // The text is taken by its returned length, so the check does not depend on a terminating
    // zero. The bits are printed in hex because two neighbouring values can look the same in
    // decimal.
    EXPECT_EQ(std::string(text, length), expected) << "bits " << std::hex << std::bit_cast<uint64_t>(value);
    // json_dumps hands over a malloc'd string that the caller must free.
    free(expected);
}

// The values body writes its reals itself: each must be the text Jansson's
// dump gives the same real, for the values a channel can show.
TEST(RestTexts, RealsAreWrittenAsJanssonDumpsThem) {
    std::vector<float> values = {0.0f,     -0.0f,   1.0f,     -1.0f,    0.1f,     1.1f,         5.0f,
                                 100.0f,   1e7f,    1.5e16f,  1e17f,    1e20f,    -3.4028235e38f, 1e-4f,
                                 1e-5f,    1.25e-7f, 1e-38f,  1e-45f,   123456.79f, 0.5f,     65535.0f,
                                 -273.15f, 3.14159265f, 2.5e-3f, 9.999999e15f, 1e16f, 1.17549435e-38f};
    // And a spread over every exponent, from the bits up.
    uint32_t bits = 0x00012345u;
    // A linear congruential step with a fixed start gives the same 2000 bit patterns on each run,
    // so a failure can be repeated. Read as floats they cover large, tiny and subnormal values of
    // both signs.
    for (int i = 0; i < 2000; ++i) {
        bits = bits * 1664525u + 1013904223u;
        float value;
        memcpy(&value, &bits, sizeof value);
        values.push_back(value);
    }
    for (float value : values) {
        // Some of the generated patterns are NaN or infinite; those have no JSON real and are
        // checked separately below.
        if (std::isfinite(value)) ExpectWrittenAsJanssonDumpsIt(value);
    }
    const float notReals[] = {NAN, INFINITY, -INFINITY};
    for (float value : notReals) {
        char text[kJsonRealTextSize];
        // JSON has no number for these three, so the writer itself must give the word null. The
        // buffer is only passed by address here, and FormatJsonReal has filled it by the time the
        // string's constructor reads it.
        EXPECT_EQ(std::string(text, FormatJsonReal(value, text)), "null");
    }
}

// Floats take their own way to their digits: every binary exponent, both
// signs, the ends of the significand and a spread between. From 256 to 512
// a float with an odd significand lies exactly halfway between two 17-digit
// texts, where the even one is written. Reals that are no float take the
// general way.
TEST(RestTexts, RealsOfEveryBinaryExponentAreWrittenAsJanssonDumpsThem) {
    // The fixed values are both ends of the 23-bit field, a few small ones and the middle. Between
    // 256 and 512 one step is 2^-15 = 0.000030517578125, which has 15 decimals ending in 5. With
    // three digits before the point an odd significand therefore needs 18 digits, and the 17-digit
    // text has to round an exact half.
    std::vector<uint32_t> significands = {0, 1, 2, 3, 5, 0x400000, 0x400001, 0x7FFFFE, 0x7FFFFF};
    uint32_t spread = 0x2468ACEu;
    for (int i = 0; i < 24; ++i) {
        spread = spread * 1664525u + 1013904223u;
        // The mask keeps the low 23 bits, the width of a float's significand field, so the shift
        // and OR below cannot spill into the exponent.
        significands.push_back(spread & 0x7FFFFF);
    }
    for (uint32_t sign = 0; sign < 2; ++sign) {
        // Exponent 0 gives the zeros and subnormals. The loop stops before 255, the field value of
        // infinities and NaN, for which there is no dump to compare with.
        for (uint32_t exponent = 0; exponent < 255; ++exponent) {
            for (uint32_t significand : significands) {
                // Puts the float together from its fields: sign 0, exponent 127 and significand 0
                // give 0x3F800000, which is 1.0.
                const uint32_t bits = sign << 31 | exponent << 23 | significand;
                ExpectWrittenAsJanssonDumpsIt(std::bit_cast<float>(bits));
            }
        }
    }
    // None of these doubles equals a float: they need more digits than a float holds, or lie
    // outside its range, as 4e38 does above and 5e-324 below.
    const double notFloats[] = {0.1, -1.1, 1e300, -2.5e-300, 5e-324, 123456789.123456789, 1e17 + 8, 4e38};
    for (double value : notFloats) ExpectWrittenAsJanssonDumpsIt(value);
}

TEST(RestTexts, LinkPrefixFromTheHostLine) {
    // The port is dropped and the host is cut to 19 characters, so
    // a-very-long-host-name.example.org becomes a-very-long-host-na. Without a Host line the host
    // part is left empty and the rest of the prefix stays.
    const char* cases[][2] = {
        {"GET / HTTP/1.1\r\nHost: 192.168.1.5:8080\r\n\r\n", "http://192.168.1.5/FileSystem/"},
        {"GET / HTTP/1.1\r\nHost: recorder\r\n\r\n", "http://recorder/FileSystem/"},
        {"GET / HTTP/1.1\r\n\r\n", "http:///FileSystem/"},
        {"GET / HTTP/1.1\r\nHost: a-very-long-host-name.example.org:80\r\n\r\n", "http://a-very-long-host-na/FileSystem/"},
        {"Host: h", "http://h/FileSystem/"},
    };
    for (const auto& c : cases) EXPECT_EQ(RestLinkPrefix(c[0]), c[1]) << c[0];
}

// ---- One connection, served on its own thread; the test is the client.

class RestConnection : public FsTempRoot {
protected:
    void SetUp() override {
        FsTempRoot::SetUp();
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
        // The setup and the measured values are globals shared by the tests of this program, so
        // each test starts from zeroes whatever ran before it.
        memset(&gSetup, 0, sizeof gSetup);
        memset(gRawFrame, 0, sizeof gRawFrame);
        memset(gChannelValues, 0, sizeof gChannelValues);
        memset(gNumberFormat, 0, sizeof gNumberFormat);
        gSuppressUnit = 0;
        gSuppressUnitSymbol = 0;
        // Every channel spans -10 .. +10 and its raw code is its display
        // value: raw r stands for r x 20 / 65536 - 10.
        for (int c = 0; c < 244; ++c) {
            gScaleBottom[c] = -10.0f;
            gScaleTop[c] = 10.0f;
            gCodeScale[c] = 20.0f / 65536.0f;
            gCodeOffset[c] = 32768.0f;
            gScaleExponent[c] = 0;
            // Blanks replace the zeroes written above. An unnamed channel therefore reads back as
            // a single blank, whereas a digital input's name, left zeroed, reads back as an empty
            // string.
            memset(gSetup.ChannelName[c], ' ', kChannelNameLength);
        }
    }
    void TearDown() override {
        close(ends[0]);
        close(ends[1]);
        FsTempRoot::TearDown();
    }

    // A fresh pair of ends, for one more request.
    bool NewConnection() {
        // SetUp has already opened a pair, so the old ends are closed first; otherwise each
        // further request would leak two descriptors. Call it only after Serve or Call has
        // returned, when their thread has been joined and nothing uses the old ends.
        close(ends[0]);
        close(ends[1]);
        return socketpair(AF_UNIX, SOCK_STREAM, 0, ends) == 0;
    }

    // Sends the chunks (each after the server took the last), optionally
    // closes the sending side, and returns everything the server answered.
    std::string Serve(const std::vector<std::string>& chunks, bool closeAfter = true) {
        std::thread server([this] {
            ServeRestConnection(ends[0]);
            // Ends the answer stream. ReadAll reads until the end of the stream, and without this
            // shutdown it would go on waiting while the descriptor stays open.
            shutdown(ends[0], SHUT_WR);
        });
        for (size_t i = 0; i < chunks.size(); ++i) {
            // Waiting until the last chunk has been read keeps the stream socket from merging two
            // chunks into one read, so the server really has to put a split head or body together.
            if (i > 0) WaitTaken();
            // MSG_NOSIGNAL turns a write to a peer that has stopped reading into an error result;
            // the default SIGPIPE would end the whole test program.
            send(ends[1], chunks[i].data(), chunks[i].size(), MSG_NOSIGNAL);
        }
        // Tells the server that no more bytes will come, so a request cut short is answered at
        // once and not only after the server's wait has run out.
        if (closeAfter) shutdown(ends[1], SHUT_WR);
        // Reading has to come before the join: an answer larger than the socket's buffer blocks
        // the server in its send until the client takes bytes, and joining first would then hang
        // both sides.
        std::string answer = ReadAll();
        server.join();
        return answer;
    }
    // The answer of one handler.
    std::string Call(RestHandler handler, const char* head) {
        // Runs the handler without routing or reading a request. The thread writes result, and the
        // join below makes that value visible to the test without a lock.
        std::thread server([this, handler, head] {
            result = handler(ends[0], head, "");
            shutdown(ends[0], SHUT_WR);
        });
        std::string answer = ReadAll();
        server.join();
        return answer;
    }
    // Looks at the server's own end: poll with no timeout returns 0 once no byte is left to read
    // there. It gives up after 2000 rounds of about a millisecond, so a server that has stopped
    // reading delays a test by some seconds at most and does not hang it.
    void WaitTaken() {
        for (int i = 0; i < 2000; ++i) {
            pollfd entry{ends[0], POLLIN, 0};
            if (poll(&entry, 1, 0) == 0) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    std::string ReadAll() {
        std::string all;
        char buffer[65536];
        for (;;) {
            const ssize_t n = recv(ends[1], buffer, sizeof buffer, 0);
            // Zero is the end of the stream and a negative count is an error; both return what has
            // arrived so far.
            if (n <= 0) return all;
            all.append(buffer, static_cast<size_t>(n));
        }
    }
    // An empty answer gives an empty line, and an answer without a line break is returned whole,
    // because substr takes npos as "to the end".
    static std::string StatusLine(const std::string& answer) { return answer.substr(0, answer.find("\r\n")); }
    // The body of a JSON answer, parsed; fails unless the head announces it
    // as text of its exact length.
    static json_t* JsonBody(const std::string& answer) {
        const size_t end = answer.find("\r\n\r\n");
        EXPECT_NE(end, std::string::npos);
        // Without this return, npos + 4 would wrap round to 3 and the text would be split at a
        // meaningless place.
        if (end == std::string::npos) return nullptr;
        const std::string head = answer.substr(0, end + 4);
        const std::string body = answer.substr(end + 4);
        EXPECT_EQ(StatusLine(answer), "HTTP/1.1 200 OK");
        EXPECT_NE(head.find("\r\nContent-Type: text/plain\r\n"), std::string::npos);
        // The line breaks on both sides make the number match as a whole, so a body of 12 bytes is
        // not satisfied by a header that says 123.
        EXPECT_NE(head.find("\r\nContent-Length: " + std::to_string(body.size()) + "\r\n"), std::string::npos);
        json_error_t error;
        // The returned tree is a new reference, which the caller releases with json_decref; that
        // call also accepts the null of a failed parse.
        json_t* root = json_loads(body.c_str(), 0, &error);
        EXPECT_NE(root, nullptr) << error.text;
        return root;
    }
    static std::set<std::string> Keys(json_t* object) {
        std::set<std::string> keys;
        const char* key;
        json_t* value;
        json_object_foreach(object, key, value) keys.insert(key);
        return keys;
    }
    static std::string Text(json_t* object, const char* key) {
        const char* text = json_string_value(json_object_get(object, key));
        return text ? text : "<none>";
    }
    // Only a JSON real counts. An integer, a null or a missing key gives NAN, which compares
    // unequal to any expected number and so fails the check.
    static double Real(json_t* object, const char* key) {
        json_t* value = json_object_get(object, key);
        return json_is_real(value) ? json_real_value(value) : NAN;
    }
    // Writes by byte offset into the setup image, not through its members, so a member that moves
    // shows up as a failed test. The copy is made with memcpy because an offset need not be
    // aligned for its type. The offset and length must stay within gSetup; nothing here checks
    // them.
    static void PutBytes(size_t offset, const void* bytes, size_t length) {
        memcpy(reinterpret_cast<uint8_t*>(&gSetup) + offset, bytes, length);
    }
    static void PutByte(size_t offset, uint8_t value) { PutBytes(offset, &value, 1); }
    static void PutFloat(size_t offset, float value) { PutBytes(offset, &value, 4); }

    // With -1 a close in TearDown fails without effect if SetUp stops before the pair exists.
    int ends[2] = {-1, -1};
    // Starts at a value no test expects, so a handler that did not run cannot look like one that
    // returned -1.
    int result = -99;
};

TEST_F(RestConnection, RequestsAndTheirAnswers) {
    const std::string big(500, 'a');
    struct Case {
        const char* what;
        std::vector<std::string> chunks;
        const char* status;  // "" for no answer at all
    };
    // The two PUT /x rows that end in 404 or 400 differ in size only: 38 bytes of head and 4 of
    // body fit the buffer, while 40 bytes of head and 420 of body do not. A PUT to an unknown path
    // gives 404 and a PUT to /config gives 501, so the path is looked up before the method is
    // judged. In the NUL row the text is read only up to the zero, the version is not found and
    // the answer is 412.
    const Case cases[] = {
        {"nothing sent", {}, ""},
        {"preflight", {"OPTIONS /values HTTP/1.1\r\nOrigin: x\r\n\r\n"}, "HTTP/1.1 200 OK"},
        {"old protocol", {"GET /values HTTP/1.0\r\n\r\n"}, "HTTP/1.1 412 Precondition Failed"},
        {"other method", {"PUT /config HTTP/1.1\r\n\r\n"}, "HTTP/1.1 501 Not Implemented"},
        {"unknown resource", {"GET /index.html HTTP/1.1\r\n\r\n"}, "HTTP/1.1 404 Not Found"},
        {"head in two chunks", {"OPTIONS /values HT", "TP/1.1\r\n\r\n"}, "HTTP/1.1 200 OK"},
        {"head without its empty line", {"OPTIONS /values HTTP/1.1\r\n"}, "HTTP/1.1 400 Bad Request"},
        {"head longer than the buffer", {"GET /" + big + " HTTP/1.1\r\n\r\n"}, "HTTP/1.1 400 Bad Request"},
        {"body within the buffer", {"PUT /x HTTP/1.1\r\nContent-Length: 4\r\n\r\nab", "cd"},
         "HTTP/1.1 404 Not Found"},
        {"body past the buffer", {"PUT /x HTTP/1.1\r\nContent-Length: 420\r\n\r\n"}, "HTTP/1.1 400 Bad Request"},
        {"body length of 20 digits", {"PUT /x HTTP/1.1\r\nContent-Length: 12345678901234567890\r\n\r\n"},
         "HTTP/1.1 400 Bad Request"},
        {"body length not a number", {"PUT /x HTTP/1.1\r\nContent-Length: -3\r\n\r\n"}, "HTTP/1.1 400 Bad Request"},
        {"body cut short", {"PUT /x HTTP/1.1\r\nContent-Length: 10\r\n\r\nabcd"}, "HTTP/1.1 400 Bad Request"},
        {"a NUL in the head", {std::string("GET /x\0 HTTP/1.1\r\n\r\n", 21)}, "HTTP/1.1 412 Precondition Failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(NewConnection());
        const std::string answer = Serve(c.chunks);
        EXPECT_EQ(StatusLine(answer), c.status);
        // Only the row that sends nothing gets here with an empty answer; it has no head to look
        // into.
        if (answer.empty()) continue;
        // Every answer here is the head alone.
        EXPECT_EQ(answer.find("\r\n\r\n"), answer.size() - 4);
        EXPECT_NE(answer.find("\r\nConnection: close\r\n"), std::string::npos);
    }
}

TEST_F(RestConnection, ABodyThatNeverComesIsRefusedOnceItsWaitEnds) {
    // Three of the ten announced bytes are sent and the sending side stays open, so no end of
    // stream helps the server. Only its own time limit can end the wait.
    const std::string answer = Serve({"PUT /x HTTP/1.1\r\nContent-Length: 10\r\n\r\nabc"}, false);
    EXPECT_EQ(StatusLine(answer), "HTTP/1.1 400 Bad Request");
}

TEST_F(RestConnection, ValuesHoldEveryChannel) {
    // One bit stands for each channel, 32 to a word: channels 0 and 3 are in word 0, and channel
    // 210 is bit 18 of word 6, which starts at channel 192.
    gSetup.RecordedChannels.Words[0] = (1u << 0) | (1u << 3);
    gSetup.RecordedChannels.Words[6] = 1u << (210 - 192);
    // The flag alone does not enable the logic word: its own bit, 244, is left clear here and the
    // LOG entry is expected to be disabled.
    gSetup.RecordedChannels.FunctionFlag = 1;
    // The text has 15 bytes and the sixteenth is its terminating zero, so the name ends there and
    // the blanks behind it are not shown.
    memcpy(gSetup.ChannelName[3], "Temp\xE9rature ext", 16);
    gRawFrame[3] = 49152;        // 5
    gChannelValues[3] = 1;       // the tick's copy is not what is sent
    // Function channels, from 204 on, take their value from gChannelValues, unlike channel 3
    // above: 16384 x 20 / 65536 - 10 = -5.
    gChannelValues[204] = 16384;  // -5
    // The top four bits must not reach the answer: 0xF00F is sent as 15, not as 61455.
    gRawFrame[kLogicWordIndex] = 0xF00F;
    // A user unit after a kilo prefix, cut to its first six characters.
    gSetup.function[7] = 2;
    memcpy(gSetup.UnitText[7], "abcdef", 6);
    gScaleExponent[7] = 1;

    const std::string answer = Serve({"GET /values HTTP/1.1\r\n\r\n"});
    json_t* root = JsonBody(answer);
    ASSERT_TRUE(json_is_array(root));
    // The 245 entries are 204 measured channels, 40 function channels and the logic word, which
    // comes last and is the only one without a unit.
    ASSERT_EQ(json_array_size(root), 245u);
    const std::set<std::string> channelKeys = {"channel", "enable", "unit", "name", "value"};
    const std::set<std::string> logicKeys = {"channel", "enable", "name", "value"};
    for (size_t i = 0; i < 245; ++i) {
        EXPECT_EQ(Keys(json_array_get(root, i)), i < 244 ? channelKeys : logicKeys) << i;
    }
    // Labels run in groups of 20 from A1 to J20, then K1 to K4, then groups of four from FA1.
    // Channel 210 is the seventh function channel: 210 - 204 = 6, 6 / 4 = 1 gives B and 6 % 4 = 2
    // gives 3, hence FB3.
    struct Case {
        int channel;
        const char* label;
        bool enable;
        const char* name;
        double value;
    };
    // A name of blanks keeps its first one, as everywhere names are trimmed.
    const Case cases[] = {
        {0, "A1", true, " ", -10.0},
        {3, "A4", true, "Temp\xC3\xA9rature ext", 5.0},
        {199, "J20", false, " ", -10.0},
        {200, "K1", false, " ", -10.0},
        {203, "K4", false, " ", -10.0},
        {204, "FA1", false, " ", -5.0},
        {210, "FB3", true, " ", -10.0},
        {243, "FJ4", false, " ", -10.0},
        {244, "LOG", false, "", 15.0},
    };
    for (const Case& c : cases) {
        json_t* object = json_array_get(root, c.channel);
        EXPECT_EQ(Text(object, "channel"), c.label) << c.channel;
        EXPECT_EQ(json_is_true(json_object_get(object, "enable")), c.enable) << c.channel;
        EXPECT_EQ(Text(object, "name"), c.name) << c.channel;
        // One raw step is 20 / 65536, about 0.0003, so the tolerance covers float rounding and an
        // error of only a few steps.
        EXPECT_NEAR(Real(object, "value"), c.value, 1e-3) << c.channel;
    }
    EXPECT_EQ(Text(json_array_get(root, 7), "unit"), "kabcde");
    json_decref(root);
}

// The values answer keeps the texts of its body between requests: each body
// must be the dump of a tree built afresh from the same state, whatever
// changed since the last request, and show the change.
TEST_F(RestConnection, ValuesBodyIsAFreshBuildAcrossChanges) {
    // The change is a plain function pointer, so its lambda captures nothing and acts on the
    // globals alone. Steps build on one another and their order matters: the prefix set in one
    // step is still there when the unit "bar" is added, which gives "kbar".
    struct Step {
        const char* what;
        void (*change)();
        bool changes;       // whether the body differs from the last one
        const char* shows;  // a text the body must hold, or null
    };
    // Steps marked false guard against needless differences, and steps marked true against stale
    // texts. NaN as the top of channel 5's scale makes its value null, and that must hold while
    // other values move and vanish again once the scale is back.
    const Step steps[] = {
        {"first request", [] {}, true, "\"channel\": \"A1\""},
        {"nothing changed", [] {}, false, nullptr},
        {"values move", [] {
             gRawFrame[0] = 1234;
             gChannelValues[204] = 40000;
             gRawFrame[kLogicWordIndex] = 0x0005;
         }, true, "\"value\": 5.0}"},
        {"a channel renamed", [] { memcpy(gSetup.ChannelName[3], "Pression \xE9tage 2", 16); },
         true, "\"name\": \"Pression \xC3\xA9tage 2\""},
        {"a prefix", [] { gScaleExponent[7] = 1; }, true, "\"unit\": \"k"},
        {"a user unit", [] {
             gSetup.function[7] = 2;
             memcpy(gSetup.UnitText[7], "bar", 3);
         }, true, "\"unit\": \"kbar\""},
        {"a channel and the logic word in use", [] {
             gSetup.RecordedChannels.Words[0] |= 1u << 1;
             gSetup.RecordedChannels.FunctionFlag = 1;
             gSetup.RecordedChannels.Words[7] |= 1u << (244 - 224);
         }, true, "\"channel\": \"LOG\", \"enable\": true"},
        {"a value without a real", [] { gScaleTop[5] = NAN; }, true, "\"value\": null"},
        {"values move while one has no real", [] { gRawFrame[0] = 4321; }, true, "\"value\": null"},
        {"the value real again", [] { gScaleTop[5] = 10.0f; }, true, nullptr},
        {"the name blank again", [] { memset(gSetup.ChannelName[3], ' ', kChannelNameLength); }, true,
         nullptr},
        {"a setup field no text shows", [] { gSetup.range[3] = 2.5f; }, false, nullptr},
        {"the exponent form", [] { gNumberFormat[7] = kNumberFormatExponent; }, true, "\"unit\": \"E+3bar\""},
        {"units without their symbol", [] { gSuppressUnitSymbol = 1; }, true, "\"unit\": \"E+3\""},
        {"no units", [] { gSuppressUnit = 1; }, true, "\"unit\": \"\""},
        {"units again", [] {
             // Undoes the previous three steps together, so the body must return to the "kbar"
             // form it had before them.
             gSuppressUnit = 0;
             gSuppressUnitSymbol = 0;
             gNumberFormat[7] = kNumberFormatPrefix;
         }, true, "\"unit\": \"kbar\""},
    };
    std::string last;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        ASSERT_TRUE(NewConnection());
        const std::string answer = Serve({"GET /values HTTP/1.1\r\n\r\n"});
        json_decref(JsonBody(answer));
        const std::string body = answer.substr(answer.find("\r\n\r\n") + 4);
        // Built from the same globals after the server thread has been joined, so nothing can
        // change between the served body and this one.
        json_t* fresh = BuildValuesJson();
        // Without flags Jansson writes its default spacing, and the served body has to match that
        // byte for byte, not just parse to the same content.
        char* expected = json_dumps(fresh, 0);
        json_decref(fresh);
        ASSERT_NE(expected, nullptr);
        EXPECT_EQ(body, expected);
        free(expected);
        // Before the first step the last body is empty, so the first request counts as a change.
        EXPECT_EQ(body != last, step.changes);
        if (step.shows != nullptr) {
            EXPECT_NE(body.find(step.shows), std::string::npos) << step.shows;
        }
        last = body;
    }
}

TEST_F(RestConnection, ConfigHoldsTheSetupFieldsOfEachRange) {
    constexpr int c = 5;
    // Values go in by byte offset and are read back by JSON name, which checks the layout and the
    // naming together. Floats lie 4 bytes apart, so channel 5 of this field is at 4540 + 20 =
    // 4560.
    PutFloat(4540 + 4 * c, 2.5f);
    PutFloat(5516 + 4 * c, -1.25f);
    // Stored as the byte 0xF9; it has to come back as -7 and not as 249, so the field must be read
    // as signed.
    PutByte(10396 + c, static_cast<uint8_t>(-7));
    PutFloat(6492 + 4 * c, 1.5f);
    PutFloat(7468 + 4 * c, 2.5f);
    PutFloat(8444 + 4 * c, 3.5f);
    PutFloat(9420 + 4 * c, 4.5f);
    // The two enable flags of a channel lie side by side, 2 bytes per channel. Only the first is
    // set, so mixing them up would show in S1Enable and S2Enable.
    PutByte(17152 + 2 * c, 1);
    PutFloat(15200 + 8 * c, 3.5f);
    PutFloat(15204 + 8 * c, -0.5f);
    const uint32_t colour = 0x00AABBCC;
    PutBytes(10884 + 4 * c, &colour, 4);
    PutByte(10640 + c, 3);
    PutByte(14956 + c, 2);
    PutByte(2500 + c, 1);
    PutFloat(3520 + 4 * c, 0.5f);
    PutFloat(868 + 4 * c, 10.0f);
    PutByte(2092 + c, 1);
    PutByte(1684 + c, 1);
    PutByte(1888 + c, 1);
    PutByte(2296 + c, 0);
    PutFloat(13652 + 4 * c, 100.0f);
    PutByte(4336 + c, 4);
    // Names are 27 bytes apart. These five bytes carry no zero; the blanks from SetUp follow them
    // and must be trimmed. The literal is split because b is a hex digit.
    PutBytes(24194 + 27 * c, "D\xE9" "bit", 5);
    // Codes past their tables and a value without a JSON real.
    PutByte(14956 + 6, 9);
    PutByte(1888 + 6, 10);
    PutByte(4336 + 6, 9);
    PutByte(2296 + 6, 3);
    PutFloat(4540 + 4 * 6, NAN);
    // Function channels have tables of their own that count from 0 at channel 204, so channel 210
    // uses index 6.
    constexpr int f = 6;  // FB3, channel 210
    PutByte(17640 + f, 12);
    PutByte(17680 + f, 13);
    PutByte(17720 + f, 3);
    PutByte(17720 + 7, 4);
    // This count enables the first three digital inputs, DI1 to DI3; DI4 is expected to be
    // disabled.
    PutByte(110, 3);
    PutBytes(32490 + 20 * 1, "Pompe \xE0 eau        ", 20);
    // All 20 bytes are filled and none is zero. The last one is not shown, so the name comes back
    // as the 19 letters up to S and does not run on into the next input's name.
    PutBytes(32490 + 20 * 2, "ABCDEFGHIJKLMNOPQRST", 20);

    const std::string answer = Serve({"GET /config HTTP/1.1\r\n\r\n"});
    json_t* root = JsonBody(answer);
    ASSERT_EQ(Keys(root), std::set<std::string>{"channelConfiguration"});
    json_t* list = json_object_get(root, "channelConfiguration");
    // The 256 entries are 204 measured channels, 40 function channels and 12 digital inputs, in
    // that order.
    ASSERT_EQ(json_array_size(list), 256u);
    const std::set<std::string> common = {"channel", "enable", "name"};
    // The key sets grow from one another: the display keys are the common ones plus those of the
    // screen, and measured and function channels each add their own to these. A key too many fails
    // as surely as one too few.
    std::set<std::string> display = common;
    display.insert({"unit", "range", "zeroPosition", "positionEcran", "coeffFoncA", "coeffFoncB", "coeffFoncC",
                    "coeffFoncD", "S1Enable", "S2Enable", "S1", "S2", "color", "thickness", "formatISO"});
    std::set<std::string> input = display;
    input.insert({"filtreEnable", "filter", "shunt", "compensationSF", "ptWires", "thermocouple",
                  "temperatureUnit", "ptResistance", "function"});
    std::set<std::string> function = display;
    function.insert({"func_chX", "func_chY", "func_operation"});
    for (size_t i = 0; i < 256; ++i) {
        EXPECT_EQ(Keys(json_array_get(list, i)), i < 204 ? input : i < 244 ? function : common) << i;
    }

    json_t* channel = json_array_get(list, c);
    EXPECT_EQ(Text(channel, "channel"), "A6");
    EXPECT_EQ(Text(channel, "name"), "D\xC3\xA9" "bit");
    EXPECT_FLOAT_EQ(Real(channel, "range"), 2.5f);
    EXPECT_FLOAT_EQ(Real(channel, "zeroPosition"), -1.25f);
    EXPECT_EQ(json_integer_value(json_object_get(channel, "positionEcran")), -7);
    EXPECT_FLOAT_EQ(Real(channel, "coeffFoncA"), 1.5f);
    EXPECT_FLOAT_EQ(Real(channel, "coeffFoncB"), 2.5f);
    EXPECT_FLOAT_EQ(Real(channel, "coeffFoncC"), 3.5f);
    EXPECT_FLOAT_EQ(Real(channel, "coeffFoncD"), 4.5f);
    EXPECT_TRUE(json_is_true(json_object_get(channel, "S1Enable")));
    EXPECT_TRUE(json_is_false(json_object_get(channel, "S2Enable")));
    EXPECT_FLOAT_EQ(Real(channel, "S1"), 3.5f);
    EXPECT_FLOAT_EQ(Real(channel, "S2"), -0.5f);
    EXPECT_EQ(json_integer_value(json_object_get(channel, "color")), 0x00AABBCC);
    EXPECT_EQ(json_integer_value(json_object_get(channel, "thickness")), 3);
    EXPECT_EQ(Text(channel, "formatISO"), "expo");
    EXPECT_TRUE(json_is_true(json_object_get(channel, "filtreEnable")));
    EXPECT_FLOAT_EQ(Real(channel, "filter"), 0.5f);
    EXPECT_FLOAT_EQ(Real(channel, "shunt"), 10.0f);
    EXPECT_TRUE(json_is_false(json_object_get(channel, "compensationSF")));
    EXPECT_EQ(json_integer_value(json_object_get(channel, "ptWires")), 3);
    EXPECT_EQ(Text(channel, "thermocouple"), "K");
    EXPECT_EQ(Text(channel, "temperatureUnit"), "\xC2\xB0" "C");
    EXPECT_FLOAT_EQ(Real(channel, "ptResistance"), 100.0f);
    EXPECT_EQ(Text(channel, "function"), "aX\xC2\xB2 + bX + c");
    // Channel 0 was left at zero. It shows that a zero byte stands for compensationSF true and for
    // two wires, where channel 5 with ones has false and three.
    EXPECT_TRUE(json_is_true(json_object_get(json_array_get(list, 0), "compensationSF")));
    EXPECT_EQ(json_integer_value(json_object_get(json_array_get(list, 0), "ptWires")), 2);

    // Codes past the end of a table give an empty text and do not read beyond it. Unit code 3 is
    // still a valid entry, and NaN becomes a JSON null, so the key stays present.
    json_t* odd = json_array_get(list, 6);
    EXPECT_EQ(Text(odd, "formatISO"), "");
    EXPECT_EQ(Text(odd, "thermocouple"), "");
    EXPECT_EQ(Text(odd, "function"), "");
    EXPECT_EQ(Text(odd, "temperatureUnit"), "/1000");
    EXPECT_TRUE(json_is_null(json_object_get(odd, "range")));

    json_t* fb3 = json_array_get(list, 210);
    EXPECT_EQ(Text(fb3, "channel"), "FB3");
    EXPECT_EQ(json_integer_value(json_object_get(fb3, "func_chX")), 12);
    EXPECT_EQ(json_integer_value(json_object_get(fb3, "func_chY")), 13);
    EXPECT_EQ(Text(fb3, "func_operation"), "/");
    // Operation 3 is the last one with a text, "/"; channel 211 holds 4 and gets an empty text.
    EXPECT_EQ(Text(json_array_get(list, 211), "func_operation"), "");

    const char* names[] = {"", "Pompe \xC3\xA0 eau", "ABCDEFGHIJKLMNOPQRS", ""};
    for (int k = 0; k < 4; ++k) {
        json_t* input = json_array_get(list, 244 + k);
        EXPECT_EQ(Text(input, "channel"), "DI" + std::to_string(k + 1));
        EXPECT_EQ(json_is_true(json_object_get(input, "enable")), k < 3) << k;
        EXPECT_EQ(Text(input, "name"), names[k]) << k;
    }
    EXPECT_EQ(Text(json_array_get(list, 255), "channel"), "DI12");
    json_decref(root);
}

TEST_F(RestConnection, FileConfigIsTheSetupImage) {
    // The pattern puts a different value in each neighbouring byte and includes zeroes, so a
    // shifted image, or one sent as text up to its first zero, fails the comparison.
    for (size_t i = 0; i < sizeof gSetup; ++i) reinterpret_cast<uint8_t*>(&gSetup)[i] = static_cast<uint8_t>(i * 7);
    const std::string answer = Serve({"GET /fileConfig HTTP/1.1\r\n\r\n"});
    // The first empty line ends the head; any like it inside the binary image comes later and does
    // not matter.
    const size_t end = answer.find("\r\n\r\n");
    ASSERT_NE(end, std::string::npos);
    const std::string head = answer.substr(0, end + 4);
    EXPECT_EQ(StatusLine(answer), "HTTP/1.1 200 OK");
    EXPECT_NE(head.find("\r\nContent-Type: application/octet-stream\r\nContent-Length: 34008\r\n"
                        "Content-Disposition: attachement;filename = \"myCurrentConfig.cnf\"\r\n\r\n"),
              std::string::npos);
    ASSERT_EQ(answer.size() - head.size(), sizeof gSetup);
    EXPECT_EQ(memcmp(answer.data() + head.size(), &gSetup, sizeof gSetup), 0);
}

TEST_F(RestConnection, WithoutTheSetupLockTheServiceIsUnavailable) {
    OsMutex* lock = gDataMutex;
    // The pointer is changed before the handler threads start and put back after the last one is
    // joined, because the later tests need the real lock.
    gDataMutex = nullptr;  // a wait that can only fail
    for (RestHandler handler : {RestGetValues, RestGetConfig, RestGetConfigFile}) {
        ASSERT_TRUE(NewConnection());
        // The handlers are called directly, so the answer can only come from the handler itself,
        // not from routing.
        EXPECT_EQ(StatusLine(Call(handler, "GET / HTTP/1.1\r\n\r\n")), "HTTP/1.1 503 Service Unavailable");
        // The return value reports the failure to the caller and is separate from the code sent:
        // the client sees 503, which is code -10 in the status table, while the handler returns
        // -1.
        EXPECT_EQ(result, -1);
    }
    gDataMutex = lock;
}

TEST_F(RestConnection, FileListIsTheCardsTree) {
    // The names are chosen for their order: entries are sorted without regard to case and files
    // are mixed with folders, so Empty comes before EPA.Rec, where a byte-wise sort would reverse
    // them.
    WriteHostFile("SD card/FolderREC/File_Record_0001.rec", "r");
    WriteHostFile("SD card/Sub/Deeper/setup.cnf", "c");
    WriteHostFile("SD card/a.bmp", "b");
    WriteHostFile("SD card/EPA.Rec", "e");
    WriteHostFile("SD card/Caf\xE9.txt", "t");
    std::filesystem::create_directories(Host("SD card/Empty"));

    const std::string answer = Serve({"GET /filelist HTTP/1.1\r\nHost: 10.0.0.7:8080\r\n\r\n"});
    json_t* root = JsonBody(answer);
    ASSERT_TRUE(json_is_array(root));
    // Sorting the keys makes the text independent of the order in which the builder sets them. A
    // folder has items and no url, even when it is empty; a file has a url and no items.
    char* text = json_dumps(root, JSON_SORT_KEYS);
    const std::string prefix = "http://10.0.0.7/FileSystem/";
    const std::string expected =
        "[{\"imageUrl\": \"images/picture.png\", \"text\": \"a.bmp\", \"url\": \"" + prefix + "a.bmp\"}, "
        "{\"imageUrl\": \"images/file.png\", \"text\": \"Caf\xC3\xA9.txt\", \"url\": \"" + prefix + "Caf\xC3\xA9.txt\"}, "
        "{\"imageUrl\": \"images/folder.png\", \"items\": [], \"text\": \"Empty\"}, "
        "{\"imageUrl\": \"images/file.png\", \"text\": \"EPA.Rec\", \"url\": \"" + prefix + "EPA.Rec\"}, "
        "{\"imageUrl\": \"images/folder.png\", \"items\": [{\"imageUrl\": \"images/rec.png\", \"text\": "
        "\"File_Record_0001.rec\", \"url\": \"" + prefix + "FolderREC/File_Record_0001.rec\"}], \"text\": \"FolderREC\"}, "
        "{\"imageUrl\": \"images/folder.png\", \"items\": [{\"imageUrl\": \"images/folder.png\", \"items\": "
        "[{\"imageUrl\": \"images/cnf.png\", \"text\": \"setup.cnf\", \"url\": \"" + prefix + "Sub/Deeper/setup.cnf\"}], "
        "\"text\": \"Deeper\"}], \"text\": \"Sub\"}]";
    EXPECT_EQ(text, expected);
    free(text);
    json_decref(root);
}

// Links of the host that lead out of the card, to another medium or nowhere
// are left out; links that stay on the card are listed as what they lead to.
TEST_F(RestConnection, FileListNamesOnlyWhatResolvesOnTheCard) {
    namespace fs = std::filesystem;
    // This folder stands beside the fixture's root and not inside it, so the test removes it
    // itself at the end.
    const std::string outside = root_.string() + "-outside";
    fs::create_directories(outside + "/secret");
    std::ofstream(outside + "/passwd") << "p";
    std::ofstream(outside + "/secret/key") << "k";
    WriteHostFile("SD card/Runs/run.rec", "r");
    WriteHostFile("FlashDisk/qes580.cnf", "c");
    fs::create_symlink(outside + "/passwd", Host("SD card/passwd"));
    fs::create_directory_symlink(outside + "/secret", Host("SD card/secret"));
    // The target exists but lies on the other medium, so existence alone must not be enough for a
    // listing.
    fs::create_symlink(Host("FlashDisk/qes580.cnf"), Host("SD card/Runs/setup.cnf"));
    fs::create_symlink(Host("SD card/missing.rec"), Host("SD card/Runs/dangling.rec"));
    // A relative link: the first step up from Runs reaches the card's folder and the next two
    // leave it, so the link has to be resolved before it is judged.
    fs::create_symlink("../../..", Host("SD card/Runs/up"));
    // This link stays on the card, so it is listed under its own name and address although run.rec
    // is listed too.
    fs::create_symlink(Host("SD card/Runs/run.rec"), Host("SD card/latest.rec"));

    json_t* root = BuildFileListJson("Host: h\r\n");
    char* text = json_dumps(root, JSON_SORT_KEYS);
    const std::string prefix = "http://h/FileSystem/";
    const std::string expected =
        "[{\"imageUrl\": \"images/rec.png\", \"text\": \"latest.rec\", \"url\": \"" + prefix + "latest.rec\"}, "
        "{\"imageUrl\": \"images/folder.png\", \"items\": [{\"imageUrl\": \"images/rec.png\", \"text\": \"run.rec\", "
        "\"url\": \"" + prefix + "Runs/run.rec\"}], \"text\": \"Runs\"}]";
    EXPECT_EQ(text, expected);
    free(text);
    json_decref(root);
    fs::remove_all(outside);
}

TEST_F(RestConnection, FileListOfAMissingOrLoopingCard) {
    std::filesystem::remove_all(Host("SD card"));
    const std::string missing = Serve({"GET /filelist HTTP/1.1\r\n\r\n"});
    // A card that is not there gives an empty list in an ordinary answer, not an error.
    EXPECT_EQ(missing.substr(missing.find("\r\n\r\n") + 4), "[]");

    // Two links back to the card's own folder: each folder is listed once,
    // so the walk ends.
    std::filesystem::create_directories(Host("SD card"));
    std::filesystem::create_directory_symlink(Host("SD card"), Host("SD card/loop1"));
    std::filesystem::create_directory_symlink(Host("SD card"), Host("SD card/loop2"));
    json_t* root = BuildFileListJson("");
    ASSERT_TRUE(json_is_array(root));
    // Both links appear as entries of the top level. The count does not look inside them; that the
    // call returns at all shows that the walk ended.
    EXPECT_EQ(json_array_size(root), 2u);
    json_decref(root);
}

}  // namespace
