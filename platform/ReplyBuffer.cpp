/*
 * Holds unread reply bytes between `start_` and `end_` in a single allocation. Take appends at
 * `end_`, sliding the held bytes to the front or reallocating when the tail lacks room. Give
 * copies from `start_` and advances it. The allocation is at least `capacity_`, and grows beyond
 * that only for an oversized delivery offered when nothing is held.
 */
#include "platform/ReplyBuffer.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace zovozu_platform {

ReplyBuffer::Offer ReplyBuffer::Take(const void* data, size_t size)
{
    if (size == 0)
        return Offer::Taken;
    const size_t held = Held();
    // With capacity 16 and 10 bytes held, an 8-byte delivery is Full and nothing is copied.
    if (held > 0 && held + size > capacity_)
        return Offer::Full;
    // With 16 allocated, start 12, end 14 and 8 bytes offered, 2 bytes are held and 10 fit. The 2
    // bytes slide to offset 0 and the new bytes go at offset 2.
    if (end_ + size > allocated_) {
        if (held + size > allocated_) {
            // The first delivery, or one larger than the whole buffer.
            const size_t allocated = std::max(held + size, capacity_);
            std::unique_ptr<unsigned char[]> larger(new (std::nothrow) unsigned char[allocated]);
            if (!larger)
                return Offer::NoMemory;
            if (held > 0)
                std::memcpy(larger.get(), bytes_.get() + start_, held);
            bytes_ = std::move(larger);
            allocated_ = allocated;
        } else if (held > 0) {
            std::memmove(bytes_.get(), bytes_.get() + start_, held);
        }
        start_ = 0;
        end_ = held;
    }
    std::memcpy(bytes_.get() + end_, data, size);
    end_ += size;
    return Offer::Taken;
}

size_t ReplyBuffer::Give(void* out, size_t size)
{
    // Asking for more than is held returns only what is held. Once everything is read, `start_`
    // equals `end_` until a later Take resets both.
    const size_t given = std::min(size, Held());
    if (given > 0)
        std::memcpy(out, bytes_.get() + start_, given);
    start_ += given;
    return given;
}

} // namespace zovozu_platform
