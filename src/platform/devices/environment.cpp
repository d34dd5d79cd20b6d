// The DOS environment block. The game reads only BLASTER; its default
// matches the emulated sound card.
#include <cctype>
#include <cstdlib>
#include <map>

#include "platform/devices/devices.h"
#include "platform/devices/internal.h"

namespace pc {
namespace {

constexpr const char* kDefaultBlaster = "A220 I5 D1 T3";
std::map<std::string, std::string> variables;

// DOS keeps variable names in upper case.
std::string UpperName(std::string_view name) {
  std::string upper(name);
  for (char& c : upper)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

}  // namespace

void ResetEnvironment() {
  variables.clear();
  const char* hostBlaster = std::getenv("BLASTER");
  variables["BLASTER"] =
      hostBlaster && *hostBlaster ? hostBlaster : kDefaultBlaster;
}

void SetEnvironmentVariable(const std::string& name, const std::string& value) {
  // As with SET NAME=, an empty value removes the variable.
  if (value.empty())
    variables.erase(UpperName(name));
  else
    variables[UpperName(name)] = value;
}

std::string GetEnvironment(std::string_view name) {
  auto found = variables.find(UpperName(name));
  return found == variables.end() ? "" : found->second;
}

}  // namespace pc
