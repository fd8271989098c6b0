// SPDX-License-Identifier: MIT
#include "ads/TestModules.h"

#include <dlfcn.h>

#include <cstdio>
#include <stdexcept>

namespace testmodules {

namespace {

template <typename Function>
Function Entry(void* module, const char* name) {
    void* entry = module != nullptr ? dlsym(module, name) : nullptr;
    if (entry == nullptr) throw std::runtime_error(std::string("no test entry point ") + name);
    return reinterpret_cast<Function>(entry);
}

}  // namespace

std::string Folder(const std::string& variant) {
    return std::string(TRAWLIX_TEST_MODULES) + "/" + variant;
}

std::string Path(const std::string& variant) {
    return Folder(variant) + "/" + TRAWLIX_ADVERT_MODULE_FILE;
}

std::string ProgramFolder() {
    return TRAWLIX_PROGRAM_MODULES;
}

bool Resident(const std::string& path) {
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) return false;
    dlclose(handle);
    return true;
}

std::string P(const void* pointer) {
    char text[32];
    std::snprintf(text, sizeof text, "%p", pointer);
    return text;
}

Controls::Controls(void* module) : m_module(module) {}

std::string Controls::Log() const {
    return Entry<const char* (*)()>(m_module, "TestModuleLog")();
}

void Controls::ClearLog() const {
    Entry<void (*)()>(m_module, "TestModuleClearLog")();
}

void Controls::SetAnswer(bool answer) const {
    Entry<void (*)(bool)>(m_module, "TestModuleSetAnswer")(answer);
}

void Controls::SetConnectWord(std::int32_t word) const {
    Entry<void (*)(std::int32_t)>(m_module, "TestModuleSetConnectWord")(word);
}

TrawlixAdvertCallback Controls::Callback() const {
    return Entry<TrawlixAdvertCallback (*)()>(m_module, "TestModuleCallback")();
}

void Controls::CallBackFromThread(int times) const {
    Entry<void (*)(int)>(m_module, "TestModuleCallBackFromThread")(times);
}

Hold::Hold(const std::string& path) : m_handle(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
    if (m_handle == nullptr) throw std::runtime_error("cannot load " + path);
}

Hold::~Hold() {
    Release();
}

void Hold::Release() {
    if (m_handle != nullptr) dlclose(m_handle);
    m_handle = nullptr;
}

}  // namespace testmodules
