#include "state/shared.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <vector>

namespace morvane {
namespace {

// Counts the blocks that lists of it allocate, so a test sees every copy and every move.
std::size_t allocations = 0;

template <typename T>
struct CountingAllocator {
  using value_type = T;
  CountingAllocator() = default;
  template <typename U>
  CountingAllocator(const CountingAllocator<U>&) {}  // NOLINT: rebinding
  T* allocate(std::size_t n) {
    ++allocations;
    return std::allocator<T>().allocate(n);
  }
  void deallocate(T* p, std::size_t n) { std::allocator<T>().deallocate(p, n); }
  friend bool operator==(const CountingAllocator&, const CountingAllocator&) { return true; }
};

using CountedList = Shared<std::vector<int, CountingAllocator<int>>>;

CountedList listOf(int size) {
  std::vector<int, CountingAllocator<int>> items;
  for (int i = 0; i < size; ++i)
    items.push_back(i);
  return CountedList(std::move(items));
}

TEST(SharedList, AnAppendToASharedListCopiesItOnceAndTheAppendsAfterItNeverMoveIt) {
  for (const int size : {0, 1, 7, 64, 3000}) {
    SCOPED_TRACE(size);
    const CountedList before = listOf(size);
    CountedList after = before;
    allocations = 0;
    after.push_back(-1);
    EXPECT_EQ(allocations, 1u) << "one copy, with room for the item";
    const int* place = after.get().data();
    // The rest of the command appends a few more.
    for (int i = 0; i < size / 8; ++i)
      after.emplace_back(i);
    EXPECT_EQ(allocations, 1u);
    EXPECT_EQ(after.get().data(), place);
    EXPECT_EQ(before.size(), static_cast<std::size_t>(size)) << "the original is untouched";
    EXPECT_EQ(after.size(), static_cast<std::size_t>(size + 1 + size / 8));
    EXPECT_EQ(after[static_cast<std::size_t>(size)], -1);
  }
}

TEST(SharedList, AnEditCopiesOnlyWhatIsSharedAndKeepsTheOriginal) {
  const CountedList before = listOf(100);
  CountedList after = before;
  allocations = 0;
  after.edit()[0] = 42;
  after.edit()[1] = 43;
  EXPECT_EQ(allocations, 1u);
  EXPECT_EQ(before[0], 0);
  EXPECT_EQ(after[0], 42);
  EXPECT_FALSE(after.sharesWith(before));

  // A list held by no one else is written where it is.
  CountedList alone = listOf(10);
  allocations = 0;
  alone.edit()[0] = 7;
  EXPECT_EQ(allocations, 0u);
  EXPECT_EQ(alone[0], 7);
}

}  // namespace
}  // namespace morvane
