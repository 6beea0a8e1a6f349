/*
 * Builds the fixed messages of three core errors around their one variable part.
 */
#include "core/Errors.h"

namespace tesmadil {

ConvertError::ConvertError(const std::string& text)
    : Error("'" + text + "' is not a valid integer value") {}

ResourceNotFoundError::ResourceNotFoundError(const std::string& name)
    : Error("Resource " + name + " not found") {}

// The index is shown in decimal, a negative one with its sign.
ListIndexError::ListIndexError(long long index)
    : Error("List index out of bounds (" + std::to_string(index) + ")") {}

}  // namespace tesmadil
