#include "marlin/huge_pages.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#endif

#include "sanitizer_allocator.h"

namespace {

#if defined(__linux__)

constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;

bool KernelOffersHugePages() {
  std::ifstream enabled("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string modes;
  return std::getline(enabled, modes) && modes.find("[never]") == std::string::npos;
}

// The address ranges of this process's mappings that carry the huge-page advice ("hg").
std::vector<std::pair<std::uintptr_t, std::uintptr_t>> AdvisedRanges() {
  std::vector<std::pair<std::uintptr_t, std::uintptr_t>> advised;
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  std::pair<std::uintptr_t, std::uintptr_t> range;
  while (std::getline(smaps, line)) {
    if (line.rfind("VmFlags:", 0) == 0) {
      std::istringstream flags(line.substr(8));
      std::string flag;
      while (flags >> flag) {
        if (flag == "hg") {
          advised.push_back(range);
        }
      }
    } else if (const auto dash = line.find('-');
               dash != std::string::npos && line.find(' ') > dash && std::isxdigit(line[0])) {
      range = {std::stoull(line.substr(0, dash), nullptr, 16),
               std::stoull(line.substr(dash + 1), nullptr, 16)};
    }
  }
  return advised;
}

// A private anonymous mapping, unmapped on every path.
class Mapping {
 public:
  explicit Mapping(std::size_t bytes) : bytes_(bytes) {
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    data_ = p == MAP_FAILED ? nullptr : static_cast<unsigned char*>(p);
  }
  ~Mapping() {
    if (data_ != nullptr) {
      munmap(data_, bytes_);
    }
  }
  Mapping(const Mapping&) = delete;
  Mapping& operator=(const Mapping&) = delete;
  unsigned char* data() const { return data_; }

 private:
  unsigned char* data_ = nullptr;
  std::size_t bytes_;
};

// The advice as the kernel records it, where the kernel offers huge pages at all.
class AdvisedHugePages : public testing::Test {
 protected:
  void SetUp() override {
    if (!KernelOffersHugePages()) {
      GTEST_SKIP() << "this kernel offers no transparent huge pages";
    }
  }
};

TEST_F(AdvisedHugePages, CoverExactlyTheBlocksPagesAndKeepItsContents) {
  const Mapping mapping(24u << 20);
  ASSERT_NE(mapping.data(), nullptr);
  // A block that starts and ends inside pages and between huge-page boundaries, as a heap
  // block does.
  const auto base = reinterpret_cast<std::uintptr_t>(mapping.data());
  unsigned char* const block =
      reinterpret_cast<unsigned char*>(((base + kHugePage - 1) & ~(kHugePage - 1)) + 4096 + 16);
  const std::size_t bytes = (9u << 20) + 100;
  std::memset(block, 0x5a, bytes);

  marlin::AdviseHugePages(block, bytes);

  const std::uintptr_t page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto begin = reinterpret_cast<std::uintptr_t>(block);
  const std::uintptr_t first = begin & ~(page - 1);
  const std::uintptr_t last = (begin + bytes + page - 1) & ~(page - 1);
  std::uintptr_t covered = 0;
  for (const auto& [from, to] : AdvisedRanges()) {
    if (to <= base || from >= base + (24u << 20)) {
      continue;  // another mapping
    }
    EXPECT_GE(from, first);
    EXPECT_LE(to, last);
    covered += to - from;
  }
  EXPECT_EQ(covered, last - first);
  for (std::size_t i = 0; i < bytes; ++i) {
    ASSERT_EQ(block[i], 0x5a) << "byte " << i;
  }
}

// A large block from the C library has a mapping of its own; advised, it stays one mapping, so
// growing it moves the mapping (advice included) rather than copying the data into a new one.
TEST_F(AdvisedHugePages, StayWithABlockOfItsOwnThatGrows) {
#if defined(MARLIN_SANITIZER_ALLOCATOR) || !defined(__GLIBC__)
  GTEST_SKIP() << "the C library's own large blocks are glibc's";
#else
  void* block = std::malloc(64u << 20);
  ASSERT_NE(block, nullptr);
  marlin::AdviseHugePages(block, 64u << 20);
  void* grown = std::realloc(block, 128u << 20);
  ASSERT_NE(grown, nullptr);
  const auto begin = reinterpret_cast<std::uintptr_t>(grown);
  bool advised = false;
  for (const auto& [from, to] : AdvisedRanges()) {
    advised = advised || (from <= begin && to >= begin + (128u << 20));
  }
  std::free(grown);
  EXPECT_TRUE(advised) << "the grown block lost its advice: it was copied into a new mapping";
#endif
}

TEST_F(AdvisedHugePages, LeaveSmallBlocksAndNothingAlone) {
  const Mapping mapping(8u << 20);
  ASSERT_NE(mapping.data(), nullptr);
  const auto base = reinterpret_cast<std::uintptr_t>(mapping.data());
  // Just under the size worth advising, though it holds a whole huge page.
  marlin::AdviseHugePages(mapping.data(), marlin::kHugePageBlockBytes - 1);
  marlin::AdviseHugePages(nullptr, 64u << 20);
  for (const auto& [from, to] : AdvisedRanges()) {
    EXPECT_FALSE(to > base && from < base + (8u << 20));
  }
}

#endif

TEST(HugePages, ReserveLargeReservesAtLeastTheCapacityAndKeepsTheElements) {
  for (const std::size_t capacity : {std::size_t{0}, std::size_t{3}, std::size_t{3} << 20}) {
    for (const std::vector<std::uint32_t>& held :
         {std::vector<std::uint32_t>{}, std::vector<std::uint32_t>{7, 8, 9}}) {
      std::vector<std::uint32_t> v = held;
      marlin::ReserveLarge(v, capacity);
      EXPECT_GE(v.capacity(), capacity);
      EXPECT_EQ(v, held);
    }
  }
}

}  // namespace
