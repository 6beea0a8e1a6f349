#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tesmadil {

// A named, typed blob built into the program.
struct Resource {
    std::string_view name;
    std::string_view type;
    std::string_view bytes;
};

// Resources looked up by name and type, both without regard to ASCII case ("Jdic", "JDIC").
class ResourceTable {
  public:
    explicit ResourceTable(std::span<const Resource> resources) : resources_(resources) {}

    std::optional<std::string_view> find(std::string_view name, std::string_view type) const;

    // Throws ResourceNotFoundError, naming the resource as asked for.
    std::string_view load(std::string_view name, std::string_view type) const;

  private:
    std::span<const Resource> resources_;
};

}  // namespace tesmadil
