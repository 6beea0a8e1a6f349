#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/BytePresence.h"
#include "core/CharDictionary.h"
#include "core/CharExpansion.h"
#include "core/Direction.h"
#include "core/Transcoder.h"

namespace tesmadil {

// The whole-text conversion of a text too large to hold, read twice in pieces: the first
// reading learns which entries apply (and checks that the text is valid in its encoding), the
// second converts. Memory stays bounded by the pieces, unless the entries cannot go into one
// pass, in which case the second reading is kept whole and converted entry by entry.
// Both readings must give the same pieces' bytes in the same order.
class TwoPassConversion {
  public:
    TwoPassConversion(const CharDictionary& dictionary, Direction direction, bool annotate,
                      TextEncoding encoding);
    ~TwoPassConversion();
    TwoPassConversion(const TwoPassConversion&) = delete;
    TwoPassConversion& operator=(const TwoPassConversion&) = delete;

    // The first reading, piece by piece; `last` with the final piece (which may be empty).
    // Throws EncodingError at the first byte that is not valid in the encoding.
    void scan(std::string_view piece, bool last);

    // The second reading: appends the converted text of the piece to `out`, in the text's own
    // encoding. The first call ends the first reading.
    void convert(std::string_view piece, bool last, std::string& out);

  private:
    void startConverting();

    const CharDictionary& dictionary_;
    Direction direction_;
    bool annotate_;
    TextEncoding encoding_;
    BytePresence presence_;
    std::unique_ptr<Transcoder> check_, toTable_, fromTable_;
    std::optional<CharExpansion> expansion_;
    bool converting_ = false;
    std::string tableBytes_, converted_, carry_, whole_;
};

}  // namespace tesmadil
