// The demo's main script in the machine, over a host that carries out nothing: a game saved at a
// message and loaded again must go on exactly as the saved one would have, up to the title menu.
#include "script/VmFixture.h"

#include <fstream>
#include <iconv.h>
#include <sstream>

namespace {

enum {
    kInput = 0x22,
    kMsgPut = 0x36,
    kMsgPutName = 0x38,
    kMsgPutVoice = 0x39,
    kTitleMenu = 1201,
    kMessageWindow = 100,
    kVarStartKind = 701,
    kStartAfterLoad = 1,
    kVarInExtra = 31,        // not 0 while the extra scene runs
    kVarEnded = 6000,        // the ending was reached: the title offers the extra scene
    kStepLimit = 5000,
};

// The script's source in Shift-JIS, as make-demo.sh's yxasm takes it.
std::string DemoScript()
{
    std::ifstream in(ML_DEMO_SCRIPT, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string utf8 = text.str();
    std::vector<char> out(utf8.size() * 2 + 16);
    iconv_t cd = iconv_open("CP932", "UTF-8");
    char* src = &utf8[0];
    size_t srcLeft = utf8.size();
    char* dst = out.data();
    size_t dstLeft = out.size();
    bool ok = cd != (iconv_t)-1 && iconv(cd, &src, &srcLeft, &dst, &dstLeft) != (size_t)-1;
    if (cd != (iconv_t)-1)
        iconv_close(cd);
    EXPECT_TRUE(ok) << "the demo's script does not convert to Shift-JIS";
    return std::string(out.data(), out.size() - dstLeft);
}

bool IsMessage(int command)
{
    return command == kMsgPut || command == kMsgPutName || command == kMsgPutVoice;
}

class DemoScenario : public VmTest {
protected:
    void SetUp() override
    {
        VmTest::SetUp();
        m_image = assemble(DemoScript());
        for (int c = 1; c < 512; ++c)
            m_host.Accept(c);
        // The title menu answers from the queue; every choice takes its first answer.
        m_host.handlers[kInput] = [this](YxContext*, int) {
            int window = yxArg[0];
            yxArg[0] = window == kTitleMenu ? NextTitleAnswer() : 1;
            return 1;
        };
    }

    int NextTitleAnswer()
    {
        if (m_titleAnswers.empty()) {
            m_atTitle = true;
            return 0;
        }
        int answer = m_titleAnswers.front();
        m_titleAnswers.erase(m_titleAnswers.begin());
        return answer;
    }

    // Runs until `until` holds after a command; false when the script ends or loops first.
    bool RunUntil(const std::function<bool()>& until)
    {
        for (int i = 0; i < kStepLimit; ++i) {
            int result = Run();
            if (result == YX_RUN_END)
                return false;
            if (until())
                return true;
        }
        return false;
    }

    bool RunToTitle()
    {
        m_atTitle = false;
        return RunUntil([this] { return m_atTitle; });
    }

    // The commands from `from` on, as "number:arguments" lines.
    std::string CallsFrom(size_t from) const
    {
        std::string out;
        for (size_t i = from; i < m_host.calls.size(); ++i) {
            out += std::to_string(m_host.calls[i].command) + ":";
            for (int32_t a : m_host.calls[i].args)
                out += std::to_string(a) + " ";
            out += "\n";
        }
        return out;
    }

    // Plays from the start to the first message for which `saveHere` holds, saves there, plays on
    // to the title menu; then loads the save into a fresh machine as the game does and plays to
    // the title menu again. Both must give the same commands from the saved message on.
    void ExpectLoadGoesOnAsSaved(const std::vector<int>& titleAnswers, const std::function<bool()>& saveHere,
                                 const std::vector<std::pair<int, int16_t>>& flags = {})
    {
        ASSERT_TRUE(Open({ { "main.YX", m_image } }));
        for (const auto& f : flags)
            yxVar[f.first] = f.second;
        m_titleAnswers = titleAnswers;
        ASSERT_EQ(YX_RUN_OK, yxRun(m_context, "main", "main", nullptr, nullptr));
        ASSERT_TRUE(RunUntil([&] { return IsMessage(m_host.calls.back().command) && saveHere(); }))
            << "the road never reaches the message";
        size_t saved = m_host.calls.size() - 1;
        std::vector<uint8_t> block(YX_RPD1_SIZE);
        ASSERT_EQ(YX_RPD1_SIZE, yxSaveState(m_context, block.data()));
        ASSERT_TRUE(RunToTitle()) << "the played game does not come back to the title";
        std::string played = CallsFrom(saved);

        clearMachineGlobals();
        ASSERT_TRUE(Open({ { "main.YX", m_image } }));
        m_host.calls.clear();
        ASSERT_EQ(YX_RUN_OK, yxLoadState(m_context, block.data(), "main", "main"));
        yxVar[kVarStartKind] = kStartAfterLoad;
        ASSERT_TRUE(RunToTitle()) << "the loaded game does not come back to the title";
        EXPECT_EQ(played, CallsFrom(0));
    }

    Bytes m_image;
    std::vector<int> m_titleAnswers;
    bool m_atTitle = false;
};

const int kStart = 11;
const int kExtra = 15;

}  // namespace

TEST_F(DemoScenario, ALoadGoesOnAsTheSavedGame)
{
    // At the room's first message, in the main block.
    ExpectLoadGoesOnAsSaved({ kStart }, [] { return true; });
}

TEST_F(DemoScenario, ALoadInTheExtraSceneFromTheTitleGoesOnAsTheSavedGame)
{
    ExpectLoadGoesOnAsSaved({ kExtra }, [] { return yxVar[kVarInExtra] != 0; }, { { kVarEnded, 1 } });
}

TEST_F(DemoScenario, ALoadInTheExtraSceneFromTheEndingGoesOnAsTheSavedGame)
{
    // A second play-through: the ending leads to the extra scene.
    ExpectLoadGoesOnAsSaved({ kStart }, [] { return yxVar[kVarInExtra] != 0; }, { { kVarEnded, 1 } });
}
