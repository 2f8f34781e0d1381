#pragma once

#include <deque>
#include <functional>
#include <string>

// Resizes an image file for scripts through an off-screen render: the picture scaled uniformly to
// the given width, drawn from the bottom-left corner of a square of that side (a higher picture loses
// its top, a lower one leaves the rest transparent), saved as "tmp.png" under the writable path.
// Main thread only.
class ImageResizer {
  public:
    // Called once on a later frame, on the main thread: the full path the file was written to, and
    // dst; both empty when nothing reached dst.
    using Moved = std::function<void(const std::string& savedPath, const std::string& dst)>;

    // Renders src into a size x size square and asks for "tmp.png" to be written when the renderer
    // next runs. When it is written, an empty dst ends the work; otherwise src's texture leaves the
    // engine's texture cache (so a changed file is read again), the file is renamed to dst and moved
    // is called. A file that cannot be written, or moved (then "tmp.png" is removed), and a size that
    // no render texture takes (logged) are answered with empty paths. Resizes run one after the
    // other, since they share "tmp.png": one asked for while another is being written starts when
    // that one is done. False, and nothing done, for a size below 1 or, when it starts at once, a
    // missing or undecodable src or a picture of width 0.
    static bool resize(const std::string& src, const std::string& dst, int size, Moved moved);

    static constexpr const char* kTemporaryFile = "tmp.png";

  private:
    struct Request {
        std::string src;
        std::string dst;
        int size;
        Moved moved;
    };

    // Renders and queues the save; false when the request cannot start.
    static bool start(Request request);
    // Calls moved, when dst is given: savedPath and dst, or both empty when savedPath is.
    static void answer(const Request& request, const std::string& savedPath);
    // Starts waiting requests until one starts or none is left.
    static void startNext();

    // A resize is between its render and the end of its completion.
    static bool s_busy;
    static std::deque<Request> s_waiting;
};
