#ifndef ZOVOZU_PLATFORM_REPLY_BUFFER_H
#define ZOVOZU_PLATFORM_REPLY_BUFFER_H

#include <cstddef>
#include <memory>

namespace zovozu_platform {

// Reply bytes received and not read yet, in one fixed buffer: deliveries go
// in whole as long as they fit, so small reads are served without driving the
// transfer, and a delivery that does not fit waits until the reader has
// caught up.
class ReplyBuffer {
public:
    enum class Offer {
        Taken,   // all of it is held now
        Full,    // none of it: read what is held first, then offer it again
        NoMemory // none of it: the buffer could not be had
    };

    // `capacity` is how much it holds before it turns deliveries away; a
    // delivery larger than that, offered when nothing is held, goes in whole.
    explicit ReplyBuffer(size_t capacity) : capacity_(capacity) {}
    ReplyBuffer(const ReplyBuffer&) = delete;
    ReplyBuffer& operator=(const ReplyBuffer&) = delete;

    Offer Take(const void* data, size_t size);
    // Moves up to `size` of the oldest bytes held into `out`: how many.
    size_t Give(void* out, size_t size);
    size_t Held() const { return end_ - start_; }

private:
    const size_t capacity_;
    // Not zero-filled, and only made on the first delivery: a short reply
    // touches a page of it, a reply never read none.
    std::unique_ptr<unsigned char[]> bytes_;
    size_t allocated_ = 0;
    size_t start_ = 0;
    size_t end_ = 0;
};

} // namespace zovozu_platform

#endif
