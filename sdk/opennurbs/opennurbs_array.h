#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "opennurbs_point.h"

// Array of plain values. Capacity is reserved separately from the count, as in openNURBS.
template <class T>
class ON_SimpleArray {
 public:
  ON_SimpleArray() = default;
  explicit ON_SimpleArray(size_t capacity) { m_a.reserve(capacity); }

  int Count() const { return static_cast<int>(m_a.size()); }
  int Capacity() const { return static_cast<int>(m_a.capacity()); }
  void Reserve(size_t capacity) { m_a.reserve(capacity); }
  void Append(const T& x) { m_a.push_back(x); }
  T& operator[](int i) { return m_a[static_cast<size_t>(i)]; }
  const T& operator[](int i) const { return m_a[static_cast<size_t>(i)]; }
  T* Array() { return m_a.data(); }
  const T* Array() const { return m_a.data(); }
  // Count goes to zero; the memory is kept.
  void Empty() { m_a.clear(); }
  // Count and capacity go to zero; the memory is freed.
  void Destroy() { std::vector<T>().swap(m_a); }

 private:
  std::vector<T> m_a;
};

using ON_3fPointArray = ON_SimpleArray<ON_3fPoint>;
using ON_3fVectorArray = ON_SimpleArray<ON_3fVector>;
using ON_2fPointArray = ON_SimpleArray<ON_2fPoint>;

// Array of class values. Every slot up to Capacity() holds a default-constructed T, and
// Append assigns into the next slot, so T needs a default constructor and operator=.
template <class T>
class ON_ClassArray {
 public:
  ON_ClassArray() = default;
  explicit ON_ClassArray(size_t capacity) : m_slots(capacity) {}
  ON_ClassArray(const ON_ClassArray&) = default;
  ON_ClassArray& operator=(const ON_ClassArray&) = default;
  ~ON_ClassArray() = default;

  int Count() const { return m_count; }
  int Capacity() const { return static_cast<int>(m_slots.size()); }

  // Valid for 0 <= i < Capacity(); unchecked, as in openNURBS.
  T& operator[](int i) { return m_slots[static_cast<size_t>(i)]; }
  const T& operator[](int i) const { return m_slots[static_cast<size_t>(i)]; }

  void Append(const T& x) {
    if (m_count == Capacity()) {
      // x may live inside this array: copy it before the slots move, then move the copy in.
      T copy(x);
      Grow();
      m_slots[static_cast<size_t>(m_count++)] = std::move(copy);
      return;
    }
    m_slots[static_cast<size_t>(m_count++)] = x;
  }

  T& AppendNew() {
    if (m_count == Capacity()) {
      Grow();
    }
    return m_slots[static_cast<size_t>(m_count++)];
  }

  // Count goes to zero; the used slots are rebuilt as default elements; capacity is kept.
  void Empty() {
    for (int i = 0; i < m_count; ++i) {
      T* slot = &m_slots[static_cast<size_t>(i)];
      std::destroy_at(slot);
      std::construct_at(slot);
    }
    m_count = 0;
  }

  // Every slot is destroyed and the memory freed.
  void Destroy() {
    std::vector<T>().swap(m_slots);
    m_count = 0;
  }

  int NewCapacity() const { return m_count <= 2 ? 4 : 2 * m_count; }

 private:
  // The elements move to the new slots without being copied when T has a non-throwing move
  // constructor (as ON_Mesh does); element addresses change, as with openNURBS' realloc.
  void Grow() { m_slots.resize(static_cast<size_t>(NewCapacity())); }

  std::vector<T> m_slots;
  int m_count = 0;
};
