/*
 * Keeps the render settings in one shared object and registers the command-line options that fill
 * it. Each handler checks its whole value before storing anything and returns a message on bad
 * input or nullopt on success. Size and safe area also go straight to Screen, so they hold even
 * when no window is ever opened.
 */
#include "engine/render/RenderOptions.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "engine/app/Options.h"
#include "engine/render/Screen.h"

namespace engine {

// Created on first use and handed out by mutable reference, so the option handlers and
// RenderModule work on the same object.
RenderOptions& RenderOptions::Get() {
    static RenderOptions options;
    return options;
}

void RegisterRenderOptions() {
    Options::Register({"size", "WxH", "540x960", "window size in pixels (also the screen size when headless)",
                       [](std::string_view v) -> std::optional<std::string> {
                           int w = 0, h = 0;
                           char tail = 0;
                           // A string_view need not end in a zero byte, which sscanf requires,
                           // hence the copy.
                           const std::string s(v);
                           // The extra %c catches trailing text: "540x960" converts two values and
                           // passes, "540x960p" converts three and is refused, "540" converts one.
                           if (std::sscanf(s.c_str(), "%dx%d%c", &w, &h, &tail) != 2 || w < 16 || h < 16 ||
                               w > 8192 || h > 8192)
                               return "--size expects WxH with both between 16 and 8192, got '" + s + "'";
                           RenderOptions::Get().width = w;
                           RenderOptions::Get().height = h;
                           Screen::SetSize(w, h);
                           return std::nullopt;
                       }});
    Options::Register(
        {"safe-area", "L,T,R,B", "0,0,0,0",
         "how far a notch or system bar covers the screen from its left, top, right and bottom "
         "edges, in pixels; the HUD keeps clear (a desktop window has none; this tries a phone's)",
         [](std::string_view v) -> std::optional<std::string> {
             ScreenInsets in;
             char tail = 0;
             const std::string s(v);
             // Exactly four conversions are required, by the same trick with the tail: "0,40,0,20"
             // passes, while "0,40,0" and "0,40,0,20px" do not. Each edge is checked on its own,
             // not against the screen size.
             if (std::sscanf(s.c_str(), "%d,%d,%d,%d%c", &in.left, &in.top, &in.right, &in.bottom, &tail) !=
                     4 ||
                 in.left < 0 || in.top < 0 || in.right < 0 || in.bottom < 0 || in.left > 4096 ||
                 in.top > 4096 || in.right > 4096 || in.bottom > 4096)
                 return "--safe-area expects four pixel counts L,T,R,B between 0 and 4096, got '" + s + "'";
             Screen::SetSafeAreaInsets(in);
             return std::nullopt;
         }});
    Options::Register({"screenshot", "FILE", "none",
                       "write the last rendered frame as PNG (renders offscreen when headless)",
                       [](std::string_view v) -> std::optional<std::string> {
                           if (v.empty()) return "--screenshot expects a file name";
                           // Found out now rather than after a long run that cannot save its picture.
                           const std::filesystem::path file(v);
                           // A bare name such as "shot.png" has no parent path, so the current
                           // directory is checked instead.
                           const std::filesystem::path folder =
                               file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
                           // With an error code these queries return false on failure instead of
                           // throwing, so a path that does not exist yet is no error here.
                           std::error_code ec;
                           if (std::filesystem::is_directory(file, ec))
                               return "cannot write " + file.string() + ": it is a directory";
                           if (!std::filesystem::is_directory(folder, ec))
                               return "cannot write " + file.string() + ": no folder " + folder.string();
                           // Creating a file needs write permission on its folder. errno is read
                           // at once, before another call can change it.
                           if (::access(folder.c_str(), W_OK) != 0)
                               return "cannot write " + file.string() + ": " + std::strerror(errno);
                           RenderOptions::Get().screenshot = std::string(v);
                           return std::nullopt;
                       }});
}

}  // namespace engine
