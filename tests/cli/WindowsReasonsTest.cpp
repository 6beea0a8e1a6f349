// The converter's reasons on Windows for what users give it by mistake: a folder, and a file
// another program holds open.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

// The converter, beside the test in the build's bin folder.
std::wstring converterPath() {
    wchar_t self[MAX_PATH];
    const DWORD length = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path(self, length);
    return path.substr(0, path.find_last_of(L"\\/") + 1) + L"tesmadil-convert.exe";
}

// The temporary folder, without the backslash at its end (which would escape a quote).
std::wstring temporaryFolder() {
    wchar_t folder[MAX_PATH];
    std::wstring path(folder, ::GetTempPathW(MAX_PATH, folder));
    while (!path.empty() && path.back() == L'\\') path.pop_back();
    return path;
}

struct Converted {
    DWORD status;
    std::string error;  // standard error
};

// Runs the converter on `file`, with its standard error a pipe.
Converted convertFile(const std::wstring& file) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE errRead, errWrite;
    EXPECT_TRUE(::CreatePipe(&errRead, &errWrite, &inherit, 0));
    ::SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = errWrite;
    startup.hStdError = errWrite;
    PROCESS_INFORMATION process{};
    std::wstring command = L"\"" + converterPath() + L"\" -e gbk \"" + file + L"\"";
    EXPECT_TRUE(::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                 nullptr, &startup, &process));
    ::CloseHandle(errWrite);
    Converted run{};
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(errRead, buffer, sizeof buffer, &got, nullptr) && got > 0)
        run.error.append(buffer, got);
    ::WaitForSingleObject(process.hProcess, 30000);
    ::GetExitCodeProcess(process.hProcess, &run.status);
    ::CloseHandle(process.hProcess);
    ::CloseHandle(process.hThread);
    ::CloseHandle(errRead);
    return run;
}

TEST(WindowsReasons, AFolderIsRefusedAsAFolder) {
    const Converted run = convertFile(temporaryFolder());
    EXPECT_EQ(run.status, 1u);
    EXPECT_NE(run.error.find("Is a directory"), std::string::npos) << run.error;
}

TEST(WindowsReasons, AFileAnotherProgramHoldsIsSaidToBeInUse) {
    const std::wstring path = temporaryFolder() + L"\\tesmadil-held.txt";
    HANDLE held = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const Converted run = convertFile(path);
    ::CloseHandle(held);
    ::DeleteFileW(path.c_str());
    EXPECT_EQ(run.status, 1u);
    EXPECT_NE(run.error.find("in use by another program"), std::string::npos) << run.error;
}

}  // namespace
