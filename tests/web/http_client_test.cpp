#include "platform/text.h"
#include "support/loopback_server.h"
#include "support/test_support.h"
#include "web/http_client.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string FileText(const std::filesystem::path& path) {
    return ReadFileBytes(path).value_or("");
}

// A client that pumps nothing and gives up quickly, talking to the loopback server.
struct TestClient : HTTPClient {
    TestClient() {
        Pump = nullptr;
        TimeOut = 2000;
        IdleTimeOut = 2000;
    }
};

std::string RequestLine(HTTPClient& client, const std::string& url) {
    client.URL = url;
    client.ParseURL();
    client.BuildHeader();
    return client.RequestHeader.Lines.front();
}

} // namespace

TEST(HttpClientUnit, ParseUrlTable) {
    struct Row {
        std::string url;
        int presetPort;
        std::string host, urlAfter, requestLine;
        int port;
    };
    const Row rows[] = {
        {"http://example.test/inv/master/", 0, "example.test", "http://example.test/inv/master/",
         "GET /inv/master/ HTTP/1.0", 80},
        {"http://example.test:8080", 0, "example.test", "http://example.test:8080/", "GET / HTTP/1.0", 8080},
        {"ftp://files.test/a", 0, "files.test", "ftp://files.test/a", "GET /a HTTP/1.0", 21},
        {"gopher://hole.test/", 0, "hole.test", "gopher://hole.test/", "GET / HTTP/1.0", 70},
        {"/relative/path?q=1", 8080, "preset", "/relative/path?q=1", "GET /relative/path?q=1 HTTP/1.0", 8080},
        {"/relative", 0, "preset", "/relative", "GET /relative HTTP/1.0", 80},
        {"host.test:81/x", 0, "host.test", "host.test:81/x", "GET /x HTTP/1.0", 81},
        {"http://example.test/" + std::string(400, 'p'), 0, "example.test", "",
         "GET /" + std::string(400, 'p') + " HTTP/1.0", 80},
    };
    for (const Row& row : rows) {
        HTTPClient client;
        client.Host = "preset";
        client.Port = row.presetPort;
        EXPECT_EQ(RequestLine(client, row.url), row.requestLine) << row.url;
        EXPECT_EQ(client.Host, row.host) << row.url;
        EXPECT_EQ(client.Port, row.port) << row.url;
        if (!row.urlAfter.empty()) {
            EXPECT_EQ(client.URL, row.urlAfter) << row.url;
        }
    }
    HTTPClient client;
    for (const char* bad : {"", "https://secure.test/", "http://h:0/", "http://h:99999/", "http://h:x/",
                            "http://h/a\r\nX: y"}) {
        client.URL = bad;
        EXPECT_THROW(client.ParseURL(), ESockError) << bad;
    }
}

TEST(HttpClientUnit, ExactRequestBytes) {
    HTTPClient client;
    client.URL = "http://example.test/";
    client.ParseURL();
    client.BuildHeader();
    EXPECT_EQ(client.RequestHeader.Text(),
              "GET / HTTP/1.0\r\nHost: example.test\r\n"
              "Accept: www/source, text/html, video/mpeg, image/jpeg, image/x-tiff\r\n"
              "Accept: image/x-rgb, image/x-xbm, image/gif, */*, application/postscript\r\n"
              "Content-type: application/x-www-form-urlencoded\r\n\r\n");

    // Every identification value, a port other than 80 and a user/password pair long enough to need
    // more than one encoder line: all of it must arrive whole, with no stray line breaks.
    client.HeaderInfo = {"Agent", "Program", "k=v\r\nX-Injected: 1", "http://ref.test/", std::string(40, 'u'),
                         "secret"};
    client.URL = "http://example.test:8080/p";
    client.ParseURL();
    client.BuildHeader();
    const std::string credentials = UUProcessor().Encode(std::string(40, 'u') + ":secret");
    EXPECT_EQ(
        client.RequestHeader.Text(),
        "GET /p HTTP/1.0\r\nHost: example.test:8080\r\n"
        "Accept: www/source, text/html, video/mpeg, image/jpeg, image/x-tiff\r\n"
        "Accept: image/x-rgb, image/x-xbm, image/gif, */*, application/postscript\r\n"
        "User-Agent: Agent\r\nFrom: Program\r\nCookie: k=vX-Injected: 1\r\nReferer: http://ref.test/\r\n"
        "Authorization: Basic dXV1dXV1dXV1dXV1dXV1dXV1dXV1dXV1dXV1dXV1dXV1dXV1dXV1dTpzZWNyZXQ=\r\n"
        "Content-type: application/x-www-form-urlencoded\r\n\r\n");
    EXPECT_NE(credentials.find("\r\n"), credentials.size() - 2) << "the pair must span two encoder lines";
}

TEST(HttpClientUnit, HeaderListLookupAndReplace) {
    ExStringList list;
    list.SetValue("Cookie", "a=1");
    list.SetValue("Host", "h");
    list.SetValue("COOKIE", "b=2");
    EXPECT_EQ(list.Lines, (std::vector<std::string>{"COOKIE: b=2", "Host: h"}));
    EXPECT_EQ(list.IndexOfHeader("host"), 1);
    list.SetValue("cookie", "");
    EXPECT_EQ(list.IndexOfHeader("Cookie"), -1);
    EXPECT_EQ(list.Lines.size(), 1u);
}

TEST(HttpClientUnit, Base64Rfc4648Vectors) {
    const std::pair<std::string, std::string> vectors[] = {
        {"", ""},
        {"f", "Zg==\r\n"},
        {"fo", "Zm8=\r\n"},
        {"foo", "Zm9v\r\n"},
        {"foob", "Zm9vYg==\r\n"},
        {"fooba", "Zm9vYmE=\r\n"},
        {"foobar", "Zm9vYmFy\r\n"},
    };
    UUProcessor encoder;
    for (const auto& [input, expected] : vectors)
        EXPECT_EQ(encoder.Encode(input), expected) << input;
    // 46 bytes: one full line of 45 and a line for the last byte.
    EXPECT_EQ(encoder.Encode(std::string(46, '\xff')), std::string(60, '/') + "\r\n/w==\r\n");
}

TEST(HttpClientUnit, UuencodeLines) {
    UUProcessor encoder;
    encoder.Method = UUProcessor::UUEncode;
    EXPECT_EQ(encoder.Encode("Cat"), "#0V%T\r\n`\r\n");
    EXPECT_EQ(encoder.Encode("A"), "!00\r\n`\r\n");
    // Zero bits use the grave accent, not a blank; a full line starts with the length character "M".
    EXPECT_EQ(encoder.Encode(std::string(45, '\0')), "M" + std::string(60, '`') + "\r\n`\r\n");
    int events = 0;
    encoder.OnBeginEncode = [&] { events += 1; };
    encoder.OnEndEncode = [&] { events += 10; };
    encoder.Encode("x");
    EXPECT_EQ(events, 11);
}

TEST(HttpClientUnit, UrlDecodingAndEncoding) {
    EXPECT_EQ(URLCoder::Decode("a+b%20c%2f%2F%41"), "a b c//A");
    EXPECT_EQ(URLCoder::Decode("100%25"), "100%");
    for (const char* bad : {"%zz", "%2", "abc%"})
        EXPECT_THROW(URLCoder::Decode(bad), std::invalid_argument) << bad;
    EXPECT_EQ(URLEncode("p&ss w=rd/\xe9~-._"), "p%26ss%20w%3Drd%2F%E9~-._");
}

// ---- against a real server on 127.0.0.1 ----

// A connection that never came about raises EConnectError, which keeps the system's reason.
TEST(HttpClientLoopback, RefusedConnectionGivesTheErrorText) {
    TestClient client;
    try {
        client.Get("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/");
        FAIL() << "no error";
    } catch (const EConnectError& error) {
        EXPECT_STREQ(error.what(), "10061:Connection refused");
        EXPECT_EQ(error.Reason(), "10061:Connection refused");
        EXPECT_EQ(client.LastErrorNo, 10061);
    }
    EXPECT_FALSE(client.Connected);

    client.TimeOut = 5000;
    try {
        client.Get("http://tessarin-test.invalid/");
        FAIL() << "no error";
    } catch (const EConnectError& error) {
        // The resolver says the name is unknown, or does not answer in time.
        if (client.TimedOut) {
            EXPECT_STREQ(error.what(), "Host Lookup Timed Out");
        } else {
            EXPECT_STREQ(error.what(), "Host Lookup Failed");
            EXPECT_EQ(error.Reason(), "Host Lookup Failed (" + SocketErrorText(client.LastErrorNo) + ")");
            EXPECT_NE(client.LastErrorNo, 0);
        }
    }
}

TEST(HttpClientLoopback, HeaderAndBinaryBodyInOneSegmentGoToFiles) {
    std::string body;
    for (int i = 0; i < 3000; ++i)
        body += static_cast<char>(i * 7);
    const std::string header = "HTTP/1.0 200 OK\r\nContent-Length: 3000\r\nServer: x\r\n\r\n";
    LoopbackServer server([&](int fd, const std::string&) { SendAll(fd, header + body); });
    TempDir dir;
    TestClient client;
    client.InputFileMode = true;
    client.Body = (dir / "body.bin").string();
    client.Header = (dir / "Head.txt").string();
    int success = 0;
    client.OnSuccess = [&](int code) { success = code; };
    client.Get("http://" + server.authority() + "/file");
    EXPECT_EQ(FileText(dir / "body.bin"), body);
    EXPECT_EQ(FileText(dir / "Head.txt"), header);
    EXPECT_EQ(client.ReplyNumber, 200);
    EXPECT_EQ(success, 200);
    EXPECT_EQ(client.ContentLength, 3000);
    EXPECT_EQ(client.BytesRecvd, 3000);
    EXPECT_FALSE(client.Connected);
}

TEST(HttpClientLoopback, SecondSetCookieWinsAndValuesAreTrimmed) {
    LoopbackServer server([](int fd, const std::string&) {
        SendAll(fd, "HTTP/1.0 200 OK\r\nSet-Cookie: first=1\r\nset-cookie:   second=2 ; path=/\t\r\n"
                    "X-Other:no colon trouble: here\r\n\r\nbody");
    });
    TestClient client;
    client.Get("http://" + server.authority() + "/");
    EXPECT_EQ(client.CookieIn, "second=2");
    EXPECT_EQ(client.Body, "body");
    EXPECT_EQ(client.Header.substr(0, 17), "HTTP/1.0 200 OK\r\n");
}

TEST(HttpClientLoopback, RedirectToBareNameKeepsPortAndCookieStaysHome) {
    LoopbackServer server([](int fd, const std::string& request) {
        if (RequestTarget(request) == "/dir/start")
            SendAll(fd, "HTTP/1.0 302 Found\r\nLocation: next?x=1\r\nSet-Cookie: s=42\r\n\r\n");
        else if (RequestTarget(request) == "/dir/next?x=1")
            SendAll(fd, "HTTP/1.0 302 Found\r\nLocation: http://localhost:" +
                            RequestHeaderValue(request, "Host").substr(10) + "/away\r\n\r\n");
        else
            SendAll(fd, "HTTP/1.0 200 OK\r\n\r\ndone");
    });
    TestClient client;
    client.CookieAllowed = [](const std::string& host, int) { return host == "127.0.0.1"; };
    client.Get("http://" + server.authority() + "/dir/start");
    const std::vector<std::string> requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(RequestTarget(requests[1]), "/dir/next?x=1");
    EXPECT_EQ(RequestHeaderValue(requests[1], "Host"), server.authority());
    EXPECT_EQ(RequestHeaderValue(requests[1], "Cookie"), "s=42");
    EXPECT_EQ(RequestHeaderValue(requests[2], "Host"), "localhost:" + std::to_string(server.port()));
    EXPECT_EQ(RequestHeaderValue(requests[2], "Cookie"), "") << "the cookie must not leave its host";
    EXPECT_EQ(client.Body, "done");
}

TEST(HttpClientLoopback, RedirectLoopIsBoundedAndHttpsRefused) {
    LoopbackServer loop(
        [](int fd, const std::string&) { SendAll(fd, "HTTP/1.0 301 Moved\r\nLocation: /again\r\n\r\n"); });
    TestClient client;
    client.MaxRedirects = 4;
    EXPECT_THROW(client.Get("http://" + loop.authority() + "/"), ESockError);
    EXPECT_EQ(loop.requests().size(), 5u);

    LoopbackServer secure([](int fd, const std::string&) {
        SendAll(fd, "HTTP/1.0 302 Found\r\nLocation: https://127.0.0.1/x\r\n\r\n");
    });
    try {
        client.Get("http://" + secure.authority() + "/");
        FAIL() << "https was fetched";
    } catch (const ESockError& error) {
        EXPECT_NE(std::string(error.what()).find("https"), std::string::npos) << error.what();
    }
}

TEST(HttpClientLoopback, ErrorReplyBodyIsStored) {
    LoopbackServer server(
        [](int fd, const std::string&) { SendAll(fd, "HTTP/1.0 404 Not Found\r\n\r\nno such page"); });
    TempDir dir;
    TestClient client;
    client.InputFileMode = true;
    client.Body = (dir / "b").string();
    client.Header = (dir / "h").string();
    int failure = 0;
    client.OnFailure = [&](int code) { failure = code; };
    client.Get("http://" + server.authority() + "/missing");
    EXPECT_EQ(failure, 404);
    EXPECT_EQ(FileText(dir / "b"), "no such page");
}

TEST(HttpClientLoopback, OverlongStatusNumberStaysAFailure) {
    // 2^32 + 200 and 2^31 + 404 must not wrap into a success or below zero.
    for (const char* status : {"4294967496", "2147484052"}) {
        LoopbackServer server([status](int fd, const std::string&) {
            SendAll(fd, std::string("HTTP/1.0 ") + status + " Odd\r\n\r\nnot the data");
        });
        TestClient client;
        bool succeeded = false;
        int failure = 0;
        client.OnSuccess = [&](int) { succeeded = true; };
        client.OnFailure = [&](int code) { failure = code; };
        client.Get("http://" + server.authority() + "/");
        EXPECT_FALSE(succeeded) << status;
        EXPECT_GT(failure, 399) << status;
        EXPECT_GT(client.ReplyNumber, 299) << status;
    }
}

TEST(HttpClientLoopback, BrokenRepliesFailCleanly) {
    LoopbackServer midHeader(
        [](int fd, const std::string&) { SendAll(fd, "HTTP/1.0 200 OK\r\nContent-Le"); });
    TestClient client;
    EXPECT_THROW(client.Get("http://" + midHeader.authority() + "/"), ESockError);
    EXPECT_FALSE(client.Connected);

    LoopbackServer hugeHeader([](int fd, const std::string&) {
        SendAll(fd, "HTTP/1.0 200 OK\r\nX: " + std::string(70000, 'a') + "\r\n\r\n");
    });
    EXPECT_THROW(client.Get("http://" + hugeHeader.authority() + "/"), ESockError);
    // The client is usable again after each failure.
    LoopbackServer fine([](int fd, const std::string&) { SendAll(fd, "HTTP/1.0 200 OK\r\n\r\nok"); });
    client.Get("http://" + fine.authority() + "/");
    EXPECT_EQ(client.Body, "ok");
}

void Stall(int fd, const std::string&) {
    WaitForClientClose(fd);
}

TEST(HttpClientLoopback, StalledPeerHitsTheIdleTimeOut) {
    LoopbackServer server(Stall);
    TestClient client;
    client.IdleTimeOut = 150;
    try {
        client.Get("http://" + server.authority() + "/");
        FAIL() << "no time-out";
    } catch (const ESockError& error) {
        EXPECT_STREQ(error.what(), "Socket read timed out");
    }
    EXPECT_TRUE(client.TimedOut);
    EXPECT_FALSE(client.Connected);
}

TEST(HttpClientLoopback, CancelFromThePumpEndsTheWait) {
    LoopbackServer server(Stall);
    TestClient client;
    client.IdleTimeOut = 0; // no limit: only the cancel can end it
    int passes = 0;
    // Counted only once connected: on a loaded machine the host lookup alone can take several passes, and a
    // cancel there is a lookup failure, not an abort.
    client.Pump = [&] {
        if (client.Connected && ++passes == 5) client.Cancel();
    };
    EXPECT_THROW(client.Get("http://" + server.authority() + "/"), EAbortError);
    EXPECT_EQ(passes, 5);
}

TEST(HttpClientLoopback, DestroyedDuringWaitUnwindsWithoutTouchingIt) {
    LoopbackServer server(Stall);
    auto* client = new TestClient;
    client->Pump = [&] { delete client; };
    EXPECT_THROW(client->Get("http://" + server.authority() + "/"), SocketClientDestroyed);
}

TEST(SocketClientLoopback, ReadLnReturnsTheRestWhenThePeerCloses) {
    LoopbackServer server([](int fd, const std::string&) { SendAll(fd, "230 ready\r\nno line end"); });
    TestClient client;
    client.Host = "127.0.0.1";
    client.Port = server.port();
    client.Connect();
    EXPECT_THROW(client.Connect(), ESockError) << "already connected";
    EXPECT_EQ(client.Transaction("HELLO\r\n"), "230 ready\r\n");
    EXPECT_EQ(client.ReplyNumber, 230);
    EXPECT_EQ(client.ReadLn(), "no line end");
    EXPECT_EQ(client.ReadLn(), "");
    EXPECT_FALSE(client.Connected) << "the peer's close ends the connection";
    client.Disconnect();
    EXPECT_EQ(server.requests().front(), "HELLO\r\n\r\n");
}

TEST(SocketClientUnit, ErrorTextsAndFields) {
    EXPECT_EQ(SocketErrorText(10061), "10061:Connection refused");
    EXPECT_EQ(SocketErrorText(11004), "11004:Valid name, no data record of requested type");
    EXPECT_EQ(SocketErrorText(0), "0:Unrecognized error code");
    EXPECT_EQ(SocketErrorText(12345), "Unknown Error No. 12345");
    EXPECT_EQ(NthFieldByChar("a/b//d", '/', 4), "d");
    EXPECT_EQ(NthFieldByChar("a/b//d", '/', 3), "");
    EXPECT_EQ(NthFieldByChar("a/b", '/', 5), "");
    EXPECT_EQ(NthSeparatorPos("a/b/c", '/', 2), 4);
    EXPECT_EQ(NthSeparatorPos("a/b/c", '/', 3), 5);
}

// Python's own HTTP/1.0 server is the peer that was not written by us.
TEST(HttpClientLoopback, DownloadsFromPythonHttpServer) {
    TempDir dir;
    std::string body;
    for (int i = 0; i < 200000; ++i)
        body += static_cast<char>((i * 31) ^ (i >> 8));
    WriteFileBytes(dir / "data.bin", body);
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const QByteArray python = Python3().toLocal8Bit();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        execlp(python.constData(), "python3", "-c",
               "import http.server, os, sys\n"
               "os.chdir(sys.argv[1])\n"
               "class H(http.server.SimpleHTTPRequestHandler):\n"
               "    protocol_version = 'HTTP/1.0'\n"
               "    def log_message(self, *a): pass\n"
               "s = http.server.HTTPServer(('127.0.0.1', 0), H)\n"
               "print(s.server_address[1], flush=True)\n"
               "s.serve_forever()\n",
               dir.path().c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(pid, 0);
    // The server goes away however the test ends, a thrown error or a failed check included.
    struct StopServer {
        pid_t pid;
        ~StopServer() {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    } stopServer{pid};
    close(out[1]);
    char line[32] = {};
    ssize_t n = read(out[0], line, sizeof line - 1);
    close(out[0]);
    if (n <= 0) GTEST_SKIP() << "python3 is not available";
    TestClient client;
    client.InputFileMode = true;
    client.Body = (dir / "got.bin").string();
    client.Header = (dir / "Head.txt").string();
    client.Get("http://127.0.0.1:" + std::to_string(std::atoi(line)) + "/data.bin");
    EXPECT_EQ(client.ReplyNumber, 200);
    EXPECT_EQ(client.ContentLength, 200000);
    EXPECT_TRUE(FileText(dir / "got.bin") == body);
}
