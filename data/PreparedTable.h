#pragma once

#include <span>
#include <string_view>

#include "core/engine/PreparedForms.h"

namespace tesmadil {

// The built-in table as the build prepared it from the embedded lists "Jdic" and "Fdic"
// (tools/PreparedFormsGenerator.cpp): the lists' items, as the lists split into, and their
// one-pass forms.
std::span<const std::string_view> preparedSimplified();
std::span<const std::string_view> preparedTraditional();
const PreparedForms& preparedForms();

}  // namespace tesmadil
