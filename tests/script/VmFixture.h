// Shared pieces of the script tests: scripts assembled in-process, packed into a SCR.ARC in the
// test's work folder, and a machine with a fake host-command table that records every call.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <stdint.h>
#include <string.h>
#include <string>
#include <vector>

#include "script/ScrArcWriter.h"
#include "script/ScriptArchive.h"
#include "script/YxVm.h"
#include "tools/yxasm/YxAsm.h"

typedef std::vector<uint8_t> Bytes;

inline Bytes assemble(const std::string& text)
{
    Bytes image;
    std::string error;
    EXPECT_TRUE(yxasmAssemble(text.data(), text.size(), &image, &error)) << error << "\n" << text;
    return image;
}

// Files by entry name ("main.YX").
typedef std::map<std::string, Bytes> ScriptFiles;

inline bool packArchive(const char* path, const ScriptFiles& files)
{
    CScrArcWriter writer;
    for (const auto& f : files)
        if (!writer.Add(f.first.c_str(), f.second.data(), f.second.size()))
            return false;
    return writer.Write(path);
}

inline void clearMachineGlobals()
{
    memset(yxVar, 0, sizeof(yxVar));
    memset(yxReg, 0, sizeof(yxReg));
    memset(yxArg, 0, sizeof(yxArg));
}

struct HostCall {
    int command;
    int argc;
    std::vector<int32_t> args;  // r64 .. r64 + argc - 1
};

// A fake host-command table: handlers by number; a number without one fails, as the driver's
// dispatch does. Every call is recorded with its arguments.
struct FakeHost {
    std::map<int, std::function<int(YxContext*, int argc)>> handlers;
    std::vector<HostCall> calls;

    static int Proc(YxContext* context, int command, int argc, void* user)
    {
        FakeHost* host = (FakeHost*)user;
        HostCall call{ command, argc, {} };
        for (int i = 0; i < argc && i < YX_ARG_COUNT; ++i)
            call.args.push_back(yxArg[i]);
        host->calls.push_back(call);
        auto it = host->handlers.find(command);
        return it == host->handlers.end() ? 0 : it->second(context, argc);
    }

    void Accept(int command) { handlers[command] = [](YxContext*, int) { return 1; }; }
};

// A machine over an archive of assembled scripts.
class VmTest : public ::testing::Test {
protected:
    void SetUp() override { clearMachineGlobals(); }
    void TearDown() override { Close(); }

    // Packs the files, opens the archive and creates a context of `depth` frames.
    bool Open(const ScriptFiles& files, int depth = YX_DRIVER_DEPTH)
    {
        Close();
        if (!packArchive("SCR.ARC", files))
            return false;
        int dirSize = scrarcGetDirSize("SCR.ARC");
        if (dirSize < 0)
            return false;
        m_dir.assign((size_t)dirSize, 0);
        m_archive = scrarcOpen("SCR.ARC", m_dir.data(), dirSize);
        if (!m_archive)
            return false;
        m_memory.assign((size_t)yxGetContextSize(depth), 0xCD);
        m_context = yxCreateContext(m_memory.data(), m_archive, depth);
        return m_context != nullptr;
    }

    // One file "main.YX" from text, started at its label "main".
    bool StartMain(const std::string& text)
    {
        if (!Open({ { "main.YX", assemble(text) } }))
            return false;
        return yxRun(m_context, "main", "main", nullptr, nullptr) == YX_RUN_OK;
    }

    int Run() { return yxRun(m_context, nullptr, nullptr, FakeHost::Proc, &m_host); }

    std::string CurrentFile()
    {
        char name[YX_NAME_SIZE];
        yxGetPosition(m_context, name, sizeof(name));
        return name;
    }

    void Close()
    {
        if (m_context)
            yxDestroyContext(m_context);
        m_context = nullptr;
        if (m_archive)
            scrarcClose(m_archive);
        m_archive = nullptr;
    }

    std::vector<uint8_t> m_dir;
    std::vector<uint8_t> m_memory;
    ScrArchive* m_archive = nullptr;
    YxContext* m_context = nullptr;
    FakeHost m_host;
};
