#pragma once
/// Blocks of one size on cache-line boundaries, cut from chunks of many and kept on a free list.
/// For objects allocated by the thousand whose first cache line is laid out on purpose (scene
/// objects, collider states): the heap's aligned allocation costs several times a plain one, and a
/// kind's objects end up side by side. Chunks are kept for the process; freed blocks are reused.
/// One thread only (the simulation's).
#include <cstddef>
#include <new>

namespace cc {

template <class T>
class BlockPool {
 public:
  static void* Take(size_t size) {
    if (size != sizeof(T)) return ::operator new(size, std::align_val_t(alignof(T)));
    Free*& head = Head();
    if (!head) Grow();
    Free* f = head;
    head = f->next;
    return f;
  }
  static void Give(void* p, size_t size) {
    if (!p) return;
    if (size != sizeof(T)) {
      ::operator delete(p, std::align_val_t(alignof(T)));
      return;
    }
    auto* f = static_cast<Free*>(p);
    f->next = Head();
    Head() = f;
  }

 private:
  struct Free {
    Free* next;
  };
  static constexpr size_t kPerChunk = 64;
  static_assert(sizeof(T) % alignof(T) == 0 && sizeof(T) >= sizeof(Free));
  static Free*& Head() {
    static Free* head = nullptr;
    return head;
  }
  static void Grow() {
    auto* chunk = static_cast<std::byte*>(::operator new(sizeof(T) * kPerChunk, std::align_val_t(alignof(T))));
    for (size_t i = kPerChunk; i-- > 0;) Give(chunk + i * sizeof(T), sizeof(T));  // taken in address order
  }
};

}  // namespace cc
