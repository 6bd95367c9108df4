// A flag, counter, countdown or index that one thread writes while others
// read it: every access is one relaxed atomic operation of the value's own
// width, so a reader sees a whole value and never one the compiler kept in a
// register. Relaxed means it orders nothing else: a flag that publishes data
// written before it is a std::atomic with release and acquire instead.
#pragma once
#include <atomic>

template <typename T>
class SharedWord {
public:
    constexpr SharedWord(T value = T()) : value_(value) {}
    SharedWord(const SharedWord&) = delete;
    // Assigning one shared word to another copies its value.
    SharedWord& operator=(const SharedWord& other) { return *this = other.load(); }

    operator T() const { return value_.load(std::memory_order_relaxed); }
    T load() const { return value_.load(std::memory_order_relaxed); }
    SharedWord& operator=(T value) {
        value_.store(value, std::memory_order_relaxed);
        return *this;
    }
    // Read-modify-writes are whole: two threads that count into one word
    // lose no step.
    T operator++() { return static_cast<T>(value_.fetch_add(1, std::memory_order_relaxed) + 1); }
    T operator--() { return static_cast<T>(value_.fetch_sub(1, std::memory_order_relaxed) - 1); }
    T operator++(int) { return value_.fetch_add(1, std::memory_order_relaxed); }
    T operator--(int) { return value_.fetch_sub(1, std::memory_order_relaxed); }
    SharedWord& operator+=(T step) {
        value_.fetch_add(step, std::memory_order_relaxed);
        return *this;
    }
    SharedWord& operator-=(T step) {
        value_.fetch_sub(step, std::memory_order_relaxed);
        return *this;
    }
    SharedWord& operator|=(T bits) {
        value_.fetch_or(bits, std::memory_order_relaxed);
        return *this;
    }
    SharedWord& operator&=(T bits) {
        value_.fetch_and(bits, std::memory_order_relaxed);
        return *this;
    }
    T exchange(T value) { return value_.exchange(value, std::memory_order_relaxed); }
    // Stores desired only while the word holds expected, as one operation:
    // a change another thread makes meanwhile is not overwritten.
    bool ReplaceIf(T expected, T desired) {
        return value_.compare_exchange_strong(expected, desired, std::memory_order_relaxed);
    }

private:
    std::atomic<T> value_;
    static_assert(std::atomic<T>::is_always_lock_free, "a shared word is one machine operation");
};
