/*
 * Checks the queue's promises between threads: nothing lost or doubled, order kept per producer,
 * and waiting calls released by a close. The tests don't sleep or force a particular interleaving;
 * they state results that must hold whichever thread gets ahead. Worker threads only store what
 * they saw, and the assertions run in the test's own thread after a join or after
 * waitUntilFinished, which is what makes the plain variables readable there.
 */
#include "system/BoundedQueue.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <map>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace vorpel::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Carries its origin, so that a receiver can tell whose item it is and which one of that
// producer's.
struct Item {
    int producer = 0;
    int sequence = 0;
};

TEST(BoundedQueueTest, producersAndConsumers_eachItemArrivesOnceAndInEachProducersOrder)
{
    struct Case {
        std::size_t capacity;
        int producers;
        int consumers;
        int itemsEach;
    };
    // The rows vary which side has to wait: a single slot, more producers than consumers and the
    // reverse, and more consumers than one producer can feed at once.
    const Case cases[] = {
        {1, 1, 1, 2000}, {1, 4, 4, 500}, {4, 1, 2, 2000}, {2, 3, 1, 700}, {8, 4, 3, 500},
        {3, 2, 5, 3},    {0, 2, 2, 300}, // a capacity of 0 holds one item
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "capacity " << c.capacity << ", " << c.producers
                                          << " producers, " << c.consumers << " consumers, "
                                          << c.itemsEach << " items each");
        BoundedQueue<Item> queue(c.capacity);
        // Sized before the threads start, because each consumer keeps a reference to its own
        // element; growing the outer vector would invalidate it.
        std::vector<std::vector<Item>> received(static_cast<std::size_t>(c.consumers));
        std::vector<std::thread> consumers;
        for (auto& mine : received)
            consumers.emplace_back([&queue, &mine] {
                // The condition tests whether an item came, not its value, so the loop ends at the
                // first empty result after the close.
                while (std::optional<Item> item = queue.pop())
                    mine.push_back(*item);
            });
        std::vector<std::thread> producers;
        // Counted here and compared later, since several producers may add to it at once.
        std::atomic<int> refused{0};
        for (int p = 0; p < c.producers; ++p)
            producers.emplace_back([&queue, &refused, p, n = c.itemsEach] {
                for (int i = 0; i < n; ++i)
                    refused += queue.push(Item{p, i}) ? 0 : 1;
            });
        for (std::thread& producer : producers)
            producer.join();
        // The order matters: closing before the producers are joined could refuse their items, and
        // joining the consumers before the close would wait forever on an empty queue.
        queue.close();
        for (std::thread& consumer : consumers)
            consumer.join();

        EXPECT_EQ(refused, 0);
        std::map<int, std::vector<int>> seen; // producer -> sequences, in arrival order
        for (const std::vector<Item>& mine : received) {
            // Kept per consumer, as the arrival order across two consumers can't be known from
            // their separate lists.
            std::map<int, int> last;
            for (const Item& item : mine) {
                // One consumer sees each producer's items in the order they were pushed.
                if (last.count(item.producer) != 0) {
                    EXPECT_LT(last[item.producer], item.sequence);
                }
                last[item.producer] = item.sequence;
                seen[item.producer].push_back(item.sequence);
            }
        }
        ASSERT_EQ(seen.size(), static_cast<std::size_t>(c.producers));
        for (auto& [producer, sequences] : seen) {
            // Sorted, the numbers must be exactly 0 to itemsEach - 1; a lost item shows in the
            // size and a doubled one in the comparison.
            std::sort(sequences.begin(), sequences.end());
            ASSERT_EQ(sequences.size(), static_cast<std::size_t>(c.itemsEach)) << producer;
            for (int i = 0; i < c.itemsEach; ++i)
                ASSERT_EQ(sequences[static_cast<std::size_t>(i)], i) << producer;
        }
    }
}

TEST(BoundedQueueTest, closeWithWorkQueued_handsOutWhatIsQueuedAndRefusesMore)
{
    BoundedQueue<int> queue(3);
    ASSERT_TRUE(queue.push(1));
    ASSERT_TRUE(queue.push(2));
    ASSERT_TRUE(queue.push(3));
    // A fourth item has no room: its push waits until the close, and is refused.
    bool fourthTaken = true;
    // If this thread starts late, its push meets a closed queue and is refused as well, so the
    // result is the same.
    std::thread late([&] { fourthTaken = queue.push(4); });

    queue.close();
    late.join();

    EXPECT_FALSE(fourthTaken);
    EXPECT_EQ(queue.pop(), 1);
    EXPECT_EQ(queue.pop(), 2);
    EXPECT_EQ(queue.pop(), 3);
    EXPECT_EQ(queue.pop(), std::nullopt);
    EXPECT_FALSE(queue.push(5));
}

TEST(BoundedQueueTest, closeAndTakeQueued_givesTheQueuedItemsBackAndConsumersStop)
{
    BoundedQueue<int> queue(3);
    ASSERT_TRUE(queue.push(1));
    ASSERT_TRUE(queue.push(2));
    // Starts with a value, so that an empty optional at the end proves that pop returned one.
    std::optional<int> afterStop = 0;

    const std::deque<int> taken = queue.closeAndTakeQueued();
    std::thread consumer([&] { afterStop = queue.pop(); });
    consumer.join();

    EXPECT_THAT(taken, ElementsAre(1, 2));
    EXPECT_EQ(afterStop, std::nullopt);
    // Nothing pushed is left unfinished: items taken away count as dealt with.
    queue.waitUntilFinished();
    EXPECT_THAT(queue.closeAndTakeQueued(), IsEmpty());
}

TEST(BoundedQueueTest, aWaitingPop_isWokenByTheClose)
{
    BoundedQueue<int> queue(2);
    std::optional<int> popped = 0;
    // The close may come before or during this pop; both must end with an empty result.
    std::thread consumer([&] { popped = queue.pop(); });

    queue.close();
    consumer.join();

    EXPECT_EQ(popped, std::nullopt);
}

TEST(BoundedQueueTest, waitUntilFinished_returnsOnlyOnceEveryItemIsDealtWith)
{
    BoundedQueue<int> queue(2);
    int dealtWith = 0; // by the consumer only, before it says so
    std::thread consumer([&] {
        while (std::optional<int> item = queue.pop()) {
            // Must come before finished: otherwise waitUntilFinished could return while the sum is
            // still one short.
            dealtWith += *item;
            queue.finished();
        }
    });
    for (int round = 1; round <= 3; ++round) {
        // Fifty pushes through two slots make the producer wait for the consumer; the sum is 50,
        // 100 and 150 after the three rounds.
        for (int i = 0; i < 50; ++i)
            ASSERT_TRUE(queue.push(1));
        queue.waitUntilFinished();
        EXPECT_EQ(dealtWith, 50 * round);
    }
    queue.close();
    consumer.join();
}

} // namespace
} // namespace vorpel::test
