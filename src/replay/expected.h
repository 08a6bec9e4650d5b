#pragma once
// The replay tool's one way of saying that a step failed: a function that
// can fail returns Expected<T>, its value or why it failed. Callers test it
// like a pointer and report error() on one line of standard error.
#include <string>
#include <utility>
#include <variant>

namespace gyro::replay {

// Why a step failed, as one line for the user (no tool name, no line end).
struct Failure {
  std::string reason;
};

// A variant underneath, so that std::get and std::holds_alternative work
// on it too.
template <class T, class E = Failure>
class [[nodiscard]] Expected : public std::variant<T, E> {
 public:
  using std::variant<T, E>::variant;

  explicit operator bool() const { return this->index() == 0; }
  T& operator*() { return std::get<0>(*this); }
  const T& operator*() const { return std::get<0>(*this); }
  T* operator->() { return &std::get<0>(*this); }
  const T* operator->() const { return &std::get<0>(*this); }
  const E& error() const { return std::get<1>(*this); }
};

// The value of a step that has none to give.
struct Done {};
using Status = Expected<Done>;

inline Status done() { return Done{}; }

}  // namespace gyro::replay
