// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>

#include "ads/AdvertModule.h"

// The advertising modules built for the tests, and what they let a test see and choose.
namespace testmodules {

// The folder of one variant (see tests/ads/modules/CMakeLists.txt).
std::string Folder(const std::string& variant);
std::string Path(const std::string& variant);
// The folder where the program's own module sits beside the executable.
std::string ProgramFolder();

// Whether the module file is loaded in the process now.
bool Resident(const std::string& path);

// "%p" of a pointer, as the modules write it.
std::string P(const void* pointer);

// The test entry points of a loaded test module, reached through its handle.
class Controls {
  public:
    explicit Controls(void* module);
    std::string Log() const;
    void ClearLog() const;
    void SetAnswer(bool answer) const;
    void SetConnectWord(std::int32_t word) const;
    TrawlixAdvertCallback Callback() const;
    void CallBackFromThread(int times) const;

  private:
    void* m_module;
};

// Keeps a module loaded, and its log readable, after the code under test lets go of it.
class Hold {
  public:
    explicit Hold(const std::string& path);
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    void* Handle() const { return m_handle; }
    // Lets go now.
    void Release();

  private:
    void* m_handle;
};

}  // namespace testmodules
