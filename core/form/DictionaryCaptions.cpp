/*
 * Formats both list sizes as decimal text and splices them into the four fixed UTF-8 captions.
 */
#include "core/form/DictionaryCaptions.h"

#include <cstdint>

#include "core/form/IntegerText.h"

namespace tesmadil {

DictionaryCaptions dictionaryCaptions(std::size_t simplified, std::size_t traditional) {
    const std::string n = decimalText(static_cast<std::int64_t>(simplified));
    const std::string m = decimalText(static_cast<std::int64_t>(traditional));
    // Only the traditional caption takes m; the other three show n.
    return {"本字典可以识别" + n + "（繁简体）的汉字。", "汉字简体库：共" + n + "条",
            "汉字繁体库：共" + m + "条", "繁简汉字库：共" + n + "条"};
}

}  // namespace tesmadil
