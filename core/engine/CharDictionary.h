#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tesmadil {

class PreparedForms;

// The table: two ordered lists, simplified and traditional; entry i pairs item i of each.
// Neither list is sorted, deduplicated or checked against the other, so they may differ in
// length; the size is always the simplified list's item count.
class CharDictionary {
  public:
    CharDictionary() = default;
    CharDictionary(std::vector<std::string> simplified, std::vector<std::string> traditional)
        : simplified_(std::move(simplified)), traditional_(std::move(traditional)) {}

    // Loads both lists from bytes in the list file format.
    static CharDictionary fromListBytes(std::string_view simplified, std::string_view traditional);

    std::size_t size() const { return simplified_.size(); }

    // Throw ListIndexError past the end of the list.
    const std::string& simplifiedAt(long long index) const;
    const std::string& traditionalAt(long long index) const;

    const std::vector<std::string>& simplified() const { return simplified_; }
    const std::vector<std::string>& traditional() const { return traditional_; }
    void setSimplified(std::vector<std::string> items) {
        simplified_ = std::move(items);
        prepared_ = nullptr;
    }
    void setTraditional(std::vector<std::string> items) {
        traditional_ = std::move(items);
        prepared_ = nullptr;
    }

    // The one-pass forms of exactly these lists, worked out when the program was built; null
    // when there are none (the lists were loaded or changed), and they are worked out from the
    // lists. Whoever sets them vouches that they were made from these lists.
    const PreparedForms* prepared() const { return prepared_; }
    void setPrepared(const PreparedForms* prepared) { prepared_ = prepared; }

  private:
    std::vector<std::string> simplified_;
    std::vector<std::string> traditional_;
    const PreparedForms* prepared_ = nullptr;
};

}  // namespace tesmadil
