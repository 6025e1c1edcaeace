/*
 * Decides whether an address may be opened, then hands it to a replaceable opener or to a detached
 * process. Open calls IsAllowed first, which logs the reason given by RefusalReason, and then uses
 * the function stored by SetOpener or, when that is empty, Launch. Launch forks twice and learns
 * through a pipe whether exec failed, so its result concerns the start of the program and not what
 * it does afterwards.
 */
#include "engine/core/Url.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/core/Log.h"

namespace engine {
namespace {

// Returned by reference so SetOpener can assign to it; the local static is constructed on first
// use, whatever the order of static initialisation elsewhere.
std::function<bool(const std::string&)>& Opener() {
    static std::function<bool(const std::string&)> opener;
    return opener;
}

// The address as it can be shown in a log line: control bytes become \xNN.
std::string Printable(std::string_view url) {
    std::string out;
    for (const char c : url) {
        // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass the < 0x20
        // test without this cast.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) {
            static constexpr char kHex[] = "0123456789abcdef";
            out += "\\x";
            out += kHex[u >> 4];
            out += kHex[u & 15];
        } else {
            out += c;
        }
    }
    return out;
}

// Only `text` is lowered, so `prefix` must already be lower case.
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

// Why the address may not be opened; empty when it may.
std::string RefusalReason(std::string_view url) {
    if (url.empty()) return "the address is empty";
    for (const char c : url) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) return "it contains a control character";
        if (c == ' ') return "it contains a space";
    }
    size_t rest = 0;
    if (StartsWithIgnoringCase(url, "https://"))
        rest = 8;
    else if (StartsWithIgnoringCase(url, "http://"))
        rest = 7;
    else
        return "only http:// and https:// addresses are opened";

    std::string_view authority = url.substr(rest);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (const size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    std::string_view host = authority;
    std::string_view port;
    if (!host.empty() && host.front() == '[') {  // IPv6 literal: the port colon comes after ']'
        const size_t close = host.find(']');
        if (close == std::string_view::npos) return "the IPv6 host is not closed by ']'";
        // For "[::1]:80" the bracket closes at 4, so the port is ":80" and the host "::1"; "[]"
        // leaves an empty host, refused below.
        port = host.substr(close + 1);
        host = host.substr(1, close - 1);
        if (!port.empty() && port.front() != ':') return "unexpected text after the IPv6 host";
    } else if (const size_t colon = host.find(':'); colon != std::string_view::npos) {
        port = host.substr(colon);
        host = host.substr(0, colon);
    }
    if (host.empty()) return "the address has no host";
    if (!port.empty()) {
        port.remove_prefix(1);
        for (const char c : port) {
            if (c < '0' || c > '9') return "the port is not a number";
        }
    }
    return {};
}

}  // namespace

bool Url::IsAllowed(std::string_view url) {
    const std::string reason = RefusalReason(url);
    if (reason.empty()) return true;
    Log::Warning("Url: refused \"" + Printable(url) + "\": " + reason);
    return false;
}

bool Url::Open(std::string_view url) {
    if (!IsAllowed(url)) return false;
    const std::string address(url);
    if (Opener()) return Opener()(address);
    if (!Launch("xdg-open", address)) {
        // IsAllowed has already refused control bytes, so the address needs no Printable here.
        Log::Warning("Url: could not start xdg-open for \"" + address + "\"");
        return false;
    }
    return true;
}

void Url::SetOpener(std::function<bool(const std::string&)> opener) {
    Opener() = std::move(opener);
}

bool Url::Launch(const std::string& program, const std::string& argument) {
    // Everything the children need is prepared before fork: after it only async-signal-safe calls.
    char* const argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(argument.c_str()), nullptr};

    // The grandchild reports a failed exec through this pipe; a successful exec closes it (O_CLOEXEC)
    // and the parent reads end-of-file.
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        Log::Warning(std::string("Url: pipe failed: ") + std::strerror(errno));
        return false;
    }
    const pid_t child = fork();
    if (child < 0) {
        Log::Warning(std::string("Url: fork failed: ") + std::strerror(errno));
        close(pipeFds[0]);
        close(pipeFds[1]);
        return false;
    }
    if (child == 0) {
        // The middle child exits at once, so the grandchild is adopted by init and never becomes
        // our zombie, and the parent's waitpid below returns immediately.
        close(pipeFds[0]);
        // A new session takes the program out of the game's process group and terminal, so a
        // Ctrl-C there does not reach it.
        setsid();
        const pid_t grandchild = fork();
        if (grandchild < 0) {
            const int err = errno;
            [[maybe_unused]] ssize_t n = write(pipeFds[1], &err, sizeof err);
            // _exit skips the atexit handlers and stdio buffers copied from the game, which would
            // otherwise run or be flushed a second time.
            _exit(1);
        }
        if (grandchild == 0) {
            const int devNull = open("/dev/null", O_RDONLY);
            if (devNull >= 0) {
                dup2(devNull, STDIN_FILENO);
                // If stdin was closed, open may itself return descriptor 0; closing it would then
                // undo the redirection.
                if (devNull != STDIN_FILENO) close(devNull);
            }
            execvp(argv[0], argv);
            // Saved at once because write may overwrite errno.
            const int err = errno;
            [[maybe_unused]] ssize_t n = write(pipeFds[1], &err, sizeof err);
            _exit(127);
        }
        _exit(0);
    }
    // The parent's own write end must be closed before reading, or the read below would never see
    // end-of-file after a successful exec.
    close(pipeFds[1]);
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    int childErrno = 0;
    ssize_t got;
    do {
        got = read(pipeFds[0], &childErrno, sizeof childErrno);
    } while (got < 0 && errno == EINTR);
    close(pipeFds[0]);
    if (got > 0) {
        Log::Warning("Url: cannot start " + program + ": " + std::strerror(childErrno));
        return false;
    }
    return true;
}

}  // namespace engine
