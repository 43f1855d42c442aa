// The stand-in's buffer of reply bytes between libcurl's deliveries and the
// caller's reads: bytes come out whole and in order, a delivery that does not
// fit is turned away whole, and the space read is used again.

#include "platform/ReplyBuffer.h"
#include "tests/support/CaseNames.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

using zovozu_platform::ReplyBuffer;

namespace {

struct Step {
    enum Kind { Take, Give } kind;
    size_t size;
    // Take: what the offer answers (as ReplyBuffer::Offer); Give: how many
    // bytes come out.
    size_t expected;
};

constexpr size_t kTaken = static_cast<size_t>(ReplyBuffer::Offer::Taken);
constexpr size_t kFull = static_cast<size_t>(ReplyBuffer::Offer::Full);

struct Script {
    const char* name;
    size_t capacity;
    std::vector<Step> steps;
};

const Script kScripts[] = {
    {"SmallReadsComeOutInOrder",
     8,
     {{Step::Take, 5, kTaken}, {Step::Give, 2, 2}, {Step::Give, 2, 2}, {Step::Give, 2, 1}, {Step::Give, 2, 0}}},
    {"ExactlyFullTakesNoMore",
     8,
     {{Step::Take, 4, kTaken}, {Step::Take, 4, kTaken}, {Step::Take, 1, kFull}, {Step::Give, 9, 8}}},
    {"TurnedAwayUntilReadThenMovedDown",
     8,
     {{Step::Take, 6, kTaken},
      {Step::Take, 3, kFull},
      {Step::Give, 4, 4},
      {Step::Take, 3, kTaken},
      {Step::Give, 10, 5}}},
    {"LargerThanTheBufferGoesInWholeWhenEmpty",
     4,
     {{Step::Take, 10, kTaken},
      {Step::Take, 1, kFull},
      {Step::Give, 3, 3},
      {Step::Give, 10, 7},
      {Step::Take, 3, kTaken},
      {Step::Give, 3, 3}}},
    {"EmptyDeliveryIsTakenEvenWhenFull", 4, {{Step::Take, 4, kTaken}, {Step::Take, 0, kTaken}, {Step::Give, 4, 4}}},
    {"DrainedBufferStartsAgainAtItsFront",
     8,
     {{Step::Take, 8, kTaken}, {Step::Give, 8, 8}, {Step::Take, 8, kTaken}, {Step::Give, 8, 8}}},
    {"NothingToGiveBeforeTheFirstDelivery", 8, {{Step::Give, 4, 0}, {Step::Take, 1, kTaken}, {Step::Give, 4, 1}}},
};

ZOVOZU_PRINT_CASE_BY_NAME(Script)

class ReplyBufferScripts : public testing::TestWithParam<Script> {};

TEST_P(ReplyBufferScripts, BytesComeOutWholeAndInOrder)
{
    const Script& script = GetParam();
    ReplyBuffer buffer(script.capacity);
    // Every byte offered is the next of one running count, so whatever comes
    // out must continue the count of what came out before.
    unsigned char offered = 0;
    unsigned char read = 0;
    size_t held = 0;
    for (size_t at = 0; at < script.steps.size(); ++at) {
        const Step& step = script.steps[at];
        SCOPED_TRACE("step " + std::to_string(at));
        std::vector<unsigned char> bytes(step.size + 1);
        if (step.kind == Step::Take) {
            for (size_t i = 0; i < step.size; ++i)
                bytes[i] = static_cast<unsigned char>(offered + i);
            const ReplyBuffer::Offer offer = buffer.Take(bytes.data(), step.size);
            ASSERT_EQ(static_cast<size_t>(offer), step.expected);
            if (offer == ReplyBuffer::Offer::Taken) {
                offered = static_cast<unsigned char>(offered + step.size);
                held += step.size;
            }
        } else {
            const size_t given = buffer.Give(bytes.data(), step.size);
            ASSERT_EQ(given, step.expected);
            for (size_t i = 0; i < given; ++i)
                ASSERT_EQ(bytes[i], static_cast<unsigned char>(read + i)) << "byte " << i;
            read = static_cast<unsigned char>(read + given);
            held -= given;
        }
        EXPECT_EQ(buffer.Held(), held);
    }
}

INSTANTIATE_TEST_SUITE_P(Scripts, ReplyBufferScripts, testing::ValuesIn(kScripts), zovozu_test::CaseName<Script>);

} // namespace
