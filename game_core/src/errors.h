#pragma once

#include <optional>
#include <stdexcept>
#include <string>

namespace morvane {

// Base of every error the core raises on malformed input or an impossible state.
// Errors of play are never thrown: they are Violation values.
class CoreError : public std::runtime_error {
 public:
  explicit CoreError(const std::string& message) : std::runtime_error(message) {}
  std::string message() const { return what(); }
};

// A missing required field, a wrong marker, an unknown tag.
class FormatError : public CoreError {
 public:
  using CoreError::CoreError;
};

// A JSON value of the wrong type.
class TypeError : public CoreError {
 public:
  explicit TypeError(const std::string& message = "Wrong JSON type") : CoreError(message) {}
};

// An unknown enumeration name, or a call outside an operation's domain.
// `name` is the argument's name and `value` its printed value, when the raiser names them.
class ArgumentError : public CoreError {
 public:
  explicit ArgumentError(const std::string& message, std::string name = {},
                         std::optional<std::string> value = std::nullopt)
      : CoreError(message), name_(std::move(name)), value_(std::move(value)) {}
  const std::string& name() const { return name_; }
  const std::optional<std::string>& value() const { return value_; }

 private:
  std::string name_;
  std::optional<std::string> value_;
};

// A lookup that finds nothing, an unknown effect type.
class StateError : public CoreError {
 public:
  using CoreError::CoreError;
};

// An index outside a list's bounds.
class RangeError : public CoreError {
 public:
  using CoreError::CoreError;
};

}  // namespace morvane
