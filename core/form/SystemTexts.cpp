/*
 * Converts each fixed text to GBK once, on its first call, and returns that same stored string
 * afterwards.
 */
#include "core/form/SystemTexts.h"

#include "core/encoding/GbkCodec.h"

namespace tesmadil::texts {

const std::string& completion() {
    static const std::string text = gbk::fromUtf8("恭喜,全部转换完毕...");
    return text;
}

const std::string& unknownError() {
    static const std::string text = gbk::fromUtf8("出现未知错误，请重新运行程序");
    return text;
}

}  // namespace tesmadil::texts
