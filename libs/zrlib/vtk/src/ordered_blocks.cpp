#include "ordered_blocks.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <span>
#include <system_error>
#include <thread>
#include <vector>

namespace zrlib::vtk {
namespace {

// The blocks of one write and the buffers they pass through. Block b goes through buffer
// b % buffer count, so a buffer is free again once its previous block has been written.
class BlockQueue {
 public:
  BlockQueue(std::size_t block_count, std::size_t block_bytes, std::size_t buffers,
             const std::function<std::size_t(std::size_t, char*)>& encode)
      : block_count_(block_count),
        encode_(encode),
        slots_(buffers),
        spare_(std::make_unique_for_overwrite<char[]>(block_bytes)) {
    for (Slot& slot : slots_) {
      slot.data = std::make_unique_for_overwrite<char[]>(block_bytes);
    }
  }

  // A helper's loop: encodes blocks until none are left or the writer has stopped.
  void Help() {
    std::unique_lock lock(mutex_);
    while (!stopped_ && next_to_encode_ < block_count_) {
      if (!EncodeNext(lock)) {
        changed_.wait(lock);
      }
    }
  }

  // The calling thread's loop: writes the blocks in order, encoding blocks itself meanwhile.
  // It never waits for a helper: when the next block is still with a helper and there is no
  // new block to take, it encodes that block again itself (the bytes depend on the block
  // number alone) and the helper's copy is dropped, so a helper that the system does not run
  // for a while costs no more than one thread doing everything. Stops the helpers on every
  // way out, a throwing sink included.
  bool WriteAll(ByteSink& sink) {
    std::unique_lock lock(mutex_);
    const StopOnExit stop{*this, lock};
    while (next_to_write_ < block_count_) {
      const std::size_t block = next_to_write_;
      Slot& slot = SlotOf(block);
      const char* data = nullptr;
      std::size_t size = 0;
      if (slot.state == State::kEncoded && slot.block == block) {
        data = slot.data.get();
        size = slot.size;
      } else if (EncodeNext(lock)) {
        continue;
      } else {
        // Taken here, should no helper have taken it yet.
        next_to_encode_ = std::max(next_to_encode_, block + 1);
        lock.unlock();
        size = encode_(block, spare_.get());
        data = spare_.get();
        lock.lock();
      }
      lock.unlock();
      const bool written = sink.Write(std::span<const char>(data, size));
      lock.lock();
      if (slot.state == State::kEncoded && slot.block == block) {
        slot.state = State::kFree;
      }
      ++next_to_write_;
      changed_.notify_all();
      if (!written) {
        return false;
      }
    }
    return true;
  }

 private:
  enum class State { kFree, kEncoding, kEncoded };

  struct Slot {
    std::unique_ptr<char[]> data;
    State state = State::kFree;
    std::size_t block = 0;  // the block the slot holds or is being encoded into it
    std::size_t size = 0;
  };

  struct StopOnExit {
    BlockQueue& queue;
    std::unique_lock<std::mutex>& lock;
    ~StopOnExit() {
      // A sink that throws leaves WriteAll unlocked.
      if (!lock.owns_lock()) {
        lock.lock();
      }
      queue.stopped_ = true;
      queue.changed_.notify_all();
    }
  };

  Slot& SlotOf(std::size_t block) { return slots_[block % slots_.size()]; }

  // Encodes the next block, unlocked, when its buffer is free; false when there is nothing to
  // take now. Holds the lock again on return.
  bool EncodeNext(std::unique_lock<std::mutex>& lock) {
    if (next_to_encode_ >= block_count_) {
      return false;
    }
    const std::size_t block = next_to_encode_;
    Slot& slot = SlotOf(block);
    if (slot.state != State::kFree) {
      return false;
    }
    ++next_to_encode_;
    slot.state = State::kEncoding;
    slot.block = block;
    lock.unlock();
    const std::size_t size = encode_(block, slot.data.get());
    lock.lock();
    slot.size = size;
    // A block the writer has meanwhile encoded and written itself is dropped.
    slot.state = block < next_to_write_ ? State::kFree : State::kEncoded;
    changed_.notify_all();
    return true;
  }

  const std::size_t block_count_;
  const std::function<std::size_t(std::size_t, char*)>& encode_;
  std::vector<Slot> slots_;
  std::unique_ptr<char[]> spare_;  // the writer's own copy of a block a helper still holds
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t next_to_encode_ = 0;
  std::size_t next_to_write_ = 0;
  bool stopped_ = false;
};

}  // namespace

bool WriteOrderedBlocks(std::size_t block_count, std::size_t block_bytes,
                        const std::function<std::size_t(std::size_t, char*)>& encode,
                        ByteSink& sink, unsigned threads) {
  if (block_count == 0) {
    return true;
  }
  const std::size_t helper_count =
      threads > 1 ? std::min<std::size_t>(threads - 1, block_count - 1) : 0;
  // Two buffers per thread keep every thread busy while the writer is behind.
  BlockQueue queue(block_count, block_bytes, helper_count == 0 ? 1 : 2 * (helper_count + 1),
                   encode);
  // Declared after the queue: the helpers are joined before it goes.
  std::vector<std::jthread> helpers;
  helpers.reserve(helper_count);
  for (std::size_t i = 0; i < helper_count; ++i) {
    try {
      helpers.emplace_back([&queue] { queue.Help(); });
    } catch (const std::system_error&) {
      break;  // no thread to be had: the threads already there (or this one) do the rest
    }
  }
  return queue.WriteAll(sink);
}

}  // namespace zrlib::vtk
