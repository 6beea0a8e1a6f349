#pragma once

#include <string>

namespace tesmadil::texts {

// The program's own texts that the core writes into the window, in GBK bytes as every text
// of the window is.

// Status panel 1 when a conversion has gone through all entries: "恭喜,全部转换完毕..."
const std::string& completion();

// The one message a conversion shows for any failure of its own: "出现未知错误，请重新运行程序"
const std::string& unknownError();

}  // namespace tesmadil::texts
