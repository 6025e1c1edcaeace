/*
 * Checks which addresses Url accepts, that accepted ones reach the installed opener byte for byte,
 * that Launch reports a failed start and leaves no child, and how the network reachability answer
 * is chosen. The opener, the probe and the override outlive the test that installs them, so each
 * has to be cleared again. Log captures are scoped to a test or to one table row and show why an
 * address or a program was turned down.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Url.h"

namespace engine {
namespace {

class UrlTest : public ::testing::Test {
protected:
    // The opener may hold references to locals of the test body, so it is emptied after each test,
    // even one that ended early on a failed assertion.
    void TearDown() override { Url::SetOpener({}); }
};

TEST_F(UrlTest, AllowsOnlyWebAddressesWithAHost) {
    struct Case {
        const char* url;
        bool allowed;
        const char* reason;  // part of the logged refusal
    };
    const Case table[] = {
        {"http://example.org", true, ""},
        {"https://example.org/path?q=1&r=2#top", true, ""},
        {"HTTPS://Example.org", true, ""},
        {"https://user@example.org:8443/", true, ""},
        {"http://[::1]:8080/x", true, ""},
        {"file:///etc/passwd", false, "only http:// and https://"},
        {"javascript:alert(1)", false, "only http:// and https://"},
        {"ftp://example.org", false, "only http:// and https://"},
        {"https://x y", false, "space"},
        {"", false, "empty"},
        {"http://", false, "no host"},
        {"https:///path", false, "no host"},
        {"http://:80", false, "no host"},
        {"http://host:8o", false, "port"},
        {"https://example.org/\nrm", false, "control character"},
        {"https://example.org/\x7f", false, "control character"},
        {"https://example.org\t", false, "control character"},
    };
    for (const Case& c : table) {
        // A new capture per row keeps the log lines of one address out of the checks for the next.
        ScopedLogCapture capture;
        EXPECT_EQ(Url::IsAllowed(c.url), c.allowed) << '"' << c.url << '"';
        if (!c.allowed) {
            EXPECT_TRUE(capture->Contains("refused", LogLevel::Warning)) << c.url;
            EXPECT_TRUE(capture->Contains(c.reason)) << c.url;
        } else {
            EXPECT_TRUE(capture->Lines().empty()) << c.url;
        }
    }
}

TEST_F(UrlTest, OpenPassesTheAddressUnchangedAndOnlyWhenAllowed) {
    std::vector<std::string> opened;
    // Captured by reference, so changing it later changes the opener's answer without installing
    // another one.
    bool result = true;
    Url::SetOpener([&](const std::string& url) {
        opened.push_back(url);
        return result;
    });
    const std::string url = "https://example.org/a b?x=\"1\";$(reboot)&y='2'";
    ScopedLogCapture capture;
    EXPECT_FALSE(Url::Open(url)) << "space is refused";
    const std::string tricky = "https://example.org/a%20b?x=\"1\";$(reboot)&y='2'|`id`";
    EXPECT_TRUE(Url::Open(tricky));
    result = false;
    EXPECT_FALSE(Url::Open("https://example.org/"));
    EXPECT_FALSE(Url::Open("javascript:alert(1)"));
    // Four Open calls give two entries: the refused addresses never got to the opener, while the
    // call it answered with false did.
    EXPECT_EQ(opened, (std::vector<std::string>{tricky, "https://example.org/"}));
}

TEST_F(UrlTest, LaunchReportsWhetherTheProgramStartedAndLeavesNoChild) {
    ScopedLogCapture capture;
    EXPECT_TRUE(Url::Launch("true", "https://example.org"));
    // Double fork: the intermediate child is already reaped, the program belongs to init.
    errno = 0;
    // With no children waitpid gives -1 and ECHILD; a running child would give 0 and an unreaped
    // one its pid.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);

    EXPECT_FALSE(Url::Launch("gatesling-no-such-program", "https://example.org"));
    EXPECT_TRUE(capture->Contains("cannot start gatesling-no-such-program", LogLevel::Warning));
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
}

}  // namespace
TEST_F(UrlTest, AProbeAnswersReachabilityUnlessAnOverrideIsSet) {
    int asked = 0;
    SetNetworkReachableProbe([&] {
        ++asked;
        return asked % 2 == 1;  // the answer changes between calls: it is asked every time
    });
    EXPECT_TRUE(IsNetworkReachable());
    EXPECT_FALSE(IsNetworkReachable());
    // The probe's third answer would be true as well (3 % 2 == 1), so only the counter shows that
    // it was bypassed.
    SetNetworkReachableOverride(true);
    EXPECT_TRUE(IsNetworkReachable());
    EXPECT_EQ(asked, 2) << "the override wins without asking";
    SetNetworkReachableOverride(std::nullopt);
    // The probe refers to the local counter and TearDown resets only the opener, so it has to be
    // removed here.
    SetNetworkReachableProbe({});
    // The result depends on the machine, so only the unchanged counter is checked.
    const bool interfaces = IsNetworkReachable();  // back to the interface check
    EXPECT_EQ(asked, 2);
    (void)interfaces;
}

}  // namespace engine
