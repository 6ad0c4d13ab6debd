// The update check end to end against a local HTTPS server on 127.0.0.1 whose
// certificates come from throw-away authorities made here: what the user is
// shown for each answer, and that a certificate the program cannot trust, or
// a server that never answers, is a failed connection.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <wx/dialog.h>
#include <wx/html/htmlwin.h>

#include "Brenvik.h"
#include "UpdateReply.h"
#include "app_test_support.h"
#include "child_process.h"
#include "commands/CMDCheckForUpdate.h"
#include "modal_hook.h"
#include "temp_dir.h"

namespace {

// Authorities and server certificates, made once for the suite.
struct Certificates {
    // Holds the keys and certificates, and also the reply file each LocalServer writes.
    TempDir dir;
    // True only when every step worked. The chain in the constructor stops at the first failure,
    // and SetUp then fails each test with a clear message.
    bool made = false;

    std::string Path(const char* name) const { return dir / name; }

    // Waits for the program to end and takes exit code 0 as success; its output is thrown away to
    // keep the test log readable.
    static bool Run(const std::vector<std::string>& args)
    {
        ChildSetup quiet;
        quiet.out.path = quiet.err.path = "/dev/null";
        return ChildProcess(args, quiet).Wait() == 0;
    }

    bool MakeAuthority(const std::string& name)
    {
        // With -x509 the request signs itself and so becomes an authority. -nodes leaves the key
        // without a passphrase, so nothing stops to ask for one.
        return Run({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                    "-days", "2", "-subj", "/CN=" + name, "-keyout", Path((name + ".key").c_str()), "-out",
                    Path((name + ".pem").c_str())});
    }
    // A server certificate for `host`, signed by `authority`.
    bool MakeServer(const std::string& name, const std::string& host, const std::string& authority)
    {
        const std::string base = dir / name;
        // Two steps: a request with its own key, then the authority's signature on it. The host
        // goes into subjectAltName, which host name checks read, and -copy_extensions carries it
        // over; without that the signing step would drop it.
        return Run({"openssl", "req", "-new", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                    "-subj", "/CN=" + host, "-addext", "subjectAltName=DNS:" + host, "-keyout", base + ".key", "-out",
                    base + ".csr"}) &&
               Run({"openssl", "x509", "-req", "-days", "2", "-copy_extensions", "copy", "-in", base + ".csr", "-CA",
                    Path((authority + ".pem").c_str()), "-CAkey", Path((authority + ".key").c_str()),
                    "-CAcreateserial", "-out", base + ".pem"});
    }

    Certificates()
    {
        // The authorities come first because signing needs their keys. "foreign" has the right
        // host but the wrong authority and "wrong_name" the reverse, so each can be refused for
        // one reason only.
        made = MakeAuthority("ca") && MakeAuthority("other_ca") && MakeServer("good", kUpdateHost, "ca") &&
               MakeServer("wrong_name", "other.example", "ca") && MakeServer("foreign", kUpdateHost, "other_ca");
    }
};

// One server process, ended when the test is done, or with the test process
// should that stop first.
class LocalServer {
public:
    // Writes the reply, starts the script with its output on a pipe, and waits for the port it
    // prints there. On failure the port stays 0, which the tests check before they connect.
    LocalServer(const Certificates& certs, const std::string& cert, const std::string& mode, const std::string& reply)
    {
        // The same file for each server, so a test should not run two at once with different
        // replies.
        const std::string replyFile = certs.dir / "reply.json";
        TempDirWrite(replyFile, reply);
        int out[2];
        // Close-on-exec keeps stray copies of the pipe out of child processes; the script gets its
        // end through the setup as its standard output.
        if (pipe2(out, O_CLOEXEC) != 0)
            return;
        ChildSetup setup;
        setup.out.fd = out[1];
        const std::vector<std::string> args = {"/usr/bin/python3", UPDATE_SERVER_SCRIPT,
                                               certs.Path((cert + ".pem").c_str()),
                                               certs.Path((cert + ".key").c_str()), mode, replyFile};
        server.emplace(args, setup);
        // The parent's copy of the write end has to go before the read. Otherwise a script that
        // died without printing would leave the pipe open and the read would wait for ever.
        close(out[1]);
        FILE* stream = fdopen(out[0], "r");
        // Returns as soon as a number and the character after it have arrived, so the server may
        // go on running; anything but a number counts as not started.
        if (stream && fscanf(stream, "%d", &port) != 1)
            port = 0;
        // fclose also closes the descriptor the stream took over; without a stream it has to be
        // closed directly.
        if (stream)
            fclose(stream);
        else
            close(out[0]);
    }
    int port = 0;

private:
    static void TempDirWrite(const std::string& path, const std::string& text)
    {
        if (FILE* f = fopen(path.c_str(), "wb")) {
            fwrite(text.data(), 1, text.size(), f);
            fclose(f);
        }
    }
    // Optional because the process can start only once the pipe exists; it stays empty if the pipe
    // could not be made.
    std::optional<ChildProcess> server;
};

std::string Reply(int stable, int beta)
{
    // The blank lines around the object are legal JSON white space that the reader has to accept.
    // Reply(56, 57) offers stable build 56 and beta build 57; the beta's date is empty on purpose.
    return "\n\n{\"LINUX_V9\":" + std::to_string(stable) +
           ",\"LINUX_V9_LINK\":\"https://www.brenvik.com/stable.deb\",\"LINUX_V9_DATE\":\"2026-12-01\","
           "\"LINUX_V9_BETA\":" + std::to_string(beta) +
           ",\"LINUX_V9_BETA_LINK\":\"https://www.brenvik.com/beta.deb\",\"LINUX_V9_BETA_DATE\":\"\"}\n";
}

// Each test starts a LocalServer, points the update check at it through Check, and reads from the
// recorder what the user was shown. The certificates are shared by the suite, since making them
// takes several openssl runs.
class UpdateCheckGui : public AppTest {
protected:
    static Certificates* certs;
    static void SetUpTestSuite() { certs = new Certificates; }
    static void TearDownTestSuite()
    {
        delete certs;
        certs = nullptr;
        // An empty setting takes the test server away, so no later suite is sent to a port that is
        // gone.
        SetUpdateServerForTests({});
    }
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_TRUE(certs->made) << "openssl could not make the test certificates";
        ModalRecorder::Get().Reset();
    }
    void TearDown() override
    {
        ModalRecorder::Get().Reset();
        SetUpdateServerForTests({});
        AppTest::TearDown();
    }

    // Runs the command against the server; the authority is "ca" unless given.
    void Check(int port, const std::string& authority = "ca",
               std::chrono::milliseconds timeout = std::chrono::milliseconds(5000))
    {
        SetUpdateServerForTests({"127.0.0.1", port, certs->Path((authority + ".pem").c_str()), timeout});
        // The tests read the recorder right after this returns, so the command has to show its
        // result before it comes back.
        EXPECT_TRUE(GetController().RunCommand("CheckForUpdates"));
    }
    static std::wstring Host() { return wxString::FromUTF8(kUpdateHost).ToStdWstring(); }
};
Certificates* UpdateCheckGui::certs = nullptr;

TEST_F(UpdateCheckGui, EqualBuildsGiveTheLatestReleaseMessage)
{
    // These numbers depend on the build under test: 55 must not count as newer, while 56 in the
    // next test must. They need to move along with the program's build number.
    LocalServer server(*certs, "good", "reply", Reply(55, 55));
    ASSERT_GT(server.port, 0);
    Check(server.port);
    const auto& shown = ModalRecorder::Get().shown;
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].message, L"You have the latest release of Brenvik V9");
    EXPECT_EQ(shown[0].caption, L"Check for Updates");
}

TEST_F(UpdateCheckGui, NewerBuildsShowThePageOverTheMainWindow)
{
    LocalServer server(*certs, "good", "reply", Reply(56, 57));
    ASSERT_GT(server.port, 0);
    wxDialog* seen = nullptr;
    wxWindowID id = 0;
    wxString title, text;
    // Everything needed is copied while the dialog is up; afterwards the pointer is only compared
    // with null.
    ModalRecorder::Get().drive = [&](wxDialog* dialog) {
        seen = dialog;
        id = dialog->GetId();
        title = dialog->GetTitle();
        // If there is no HTML window under this id the text stays empty, and the searches below
        // fail instead of crashing.
        if (auto* html = dynamic_cast<wxHtmlWindow*>(dialog->FindWindow(10081)))
            text = html->ToText();
        // Ends the modal loop; without it the command would not return.
        dialog->EndModal(wxID_CANCEL);
    };
    Check(server.port);
    ASSERT_NE(seen, nullptr) << "no page was shown";
    EXPECT_TRUE(ModalRecorder::Get().shown.empty());
    EXPECT_EQ(id, 10026);
    EXPECT_EQ(title, "Check for Updates");
    EXPECT_NE(text.Find("Brenvik V9 Build 56 Stable"), wxNOT_FOUND) << text;
    EXPECT_NE(text.Find("Brenvik V9 Build 57 Beta"), wxNOT_FOUND) << text;
    EXPECT_NE(text.Find("Released on: 2026-12-01"), wxNOT_FOUND) << text;
    EXPECT_EQ(text.Find("Released on: \n"), wxNOT_FOUND) << "the empty beta date is left out";
}

TEST_F(UpdateCheckGui, UnreadableAnswersAreReportedNotSwallowed)
{
    // The second reply is valid JSON with newer builds but lacks a link, so it must be refused as
    // a whole. The third puts 71,680 spaces before a good reply; leading spaces are legal, so its
    // size is the only thing wrong with it.
    const struct {
        const char* what;
        std::string reply;
    } cases[] = {
        {"not JSON", "<html>maintenance</html>"},
        {"without the beta link", "{\"LINUX_V9\":56,\"LINUX_V9_LINK\":\"https://www.brenvik.com/s\",\"LINUX_V9_BETA\":56}"},
        {"larger than the cap", std::string(70 * 1024, ' ') + Reply(56, 56)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ModalRecorder::Get().Reset();
        LocalServer server(*certs, "good", "reply", c.reply);
        ASSERT_GT(server.port, 0);
        Check(server.port);
        const auto& shown = ModalRecorder::Get().shown;
        ASSERT_EQ(shown.size(), 1u);
        // The connection itself worked, so the message must differ from the one for a failed
        // connection.
        EXPECT_EQ(shown[0].message, L"Couldn't read the update information from " + Host());
        EXPECT_EQ(shown[0].caption, L"Error");
    }
}

TEST_F(UpdateCheckGui, UntrustedCertificatesAndSilentServersAreFailedConnections)
{
    const struct {
        const char* what;
        const char* cert;
        const char* mode;
        const char* authority;
    } cases[] = {
        {"certificate from another authority", "foreign", "reply", "ca"},
        {"certificate for another host name", "wrong_name", "reply", "ca"},
        {"server that never answers", "good", "silent", "ca"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ModalRecorder::Get().Reset();
        // The reply is a good one offering newer builds, so a connection wrongly accepted would
        // show the update page and leave no message here.
        LocalServer server(*certs, c.cert, c.mode, Reply(56, 56));
        ASSERT_GT(server.port, 0);
        // The shortened wait keeps the silent case quick; the test's own time limit catches a hang.
        Check(server.port, c.authority, std::chrono::milliseconds(500));
        const auto& shown = ModalRecorder::Get().shown;
        ASSERT_EQ(shown.size(), 1u);
        // The same text in all three cases: the user is not told which check failed.
        EXPECT_EQ(shown[0].message, L"Couldn't connect to " + Host());
        EXPECT_EQ(shown[0].caption, L"Error");
    }
}

TEST_F(UpdateCheckGui, NothingListeningIsAFailedConnection)
{
    // Starting a server and ending it at the close of the block gives a port that was free a
    // moment ago and now has no listener. The number is copied out because it goes away with the
    // server.
    int port = 0;
    {
        LocalServer server(*certs, "good", "reply", Reply(56, 56));
        port = server.port;
    }
    ASSERT_GT(port, 0);
    Check(port);
    const auto& shown = ModalRecorder::Get().shown;
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].message, L"Couldn't connect to " + Host());
}

}  // namespace
