#pragma once
// The words of a scenario line and how commands read them: numbers, flags, quoted texts with
// ${NAME} expanded, JSON values.

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>
#include <vector>

namespace vestro {

/// A line that can't be run: the runner reports it with the line's number and text.
struct ScriptError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// A command given the wrong words: the runner adds the command's usage to the message.
struct UsageError : ScriptError {
    using ScriptError::ScriptError;
};

/// Splits a script line into words; "quoted text" stays one word, with its quotes.
std::vector<std::string> splitScriptLine(const std::string& line);

/// The words after the first n, joined back as they were written.
std::string wordsAfter(const std::string& line, std::size_t n);

float scriptNumber(const std::string& word);
int scriptInteger(const std::string& word);
bool scriptBoolean(const std::string& word);
/// A quoted word is a JSON string; anything else is taken as it is. ${NAME} is expanded.
std::string scriptText(const std::string& word);
/// JSON after ${NAME} expansion; a bare word that isn't JSON is a text.
nlohmann::json scriptJson(const std::string& raw);
/// Equal JSON values, numbers within 1e-4.
bool sameJson(const nlohmann::json& a, const nlohmann::json& b);

} // namespace vestro
