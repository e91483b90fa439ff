// The preset bar with a group of 50,000 sub-presets (50 packs of 1,000 files and a User folder),
// as users who collect packs have them. What the user waits for:
// - SubPresetArrowStep: one click on the next arrow, loading the next sub-preset.
// - SubPresetArrowStepAfterChange: the same click when a file was added to or removed from a pack
//   since the step before.
// - SubPresetBrowseMenuBuild: the browse menu of the whole group, built as the click on the name
//   builds it.
// - SubPresetBrowseMenuOpen: the click on the name, until the menu is on the display (run under
//   xvfb-run; without a display it reports an error and measures nothing).
// listedBefore:0 is the first such click after the editor opened (a new processor and bar every
// time); listedBefore:1 a click after the group was listed once, with nothing changed on disk.
// The group has a name of its own in the support folder and is removed at the end.
#include "core/ZRTFolderManager.h"
#include "editor/ZRTEffectPanelPresetBar.h"
#include "presets/ZRTPresetManagerInterface.h"
#include "shell/PellixAudioProcessor.h"

#include "BenchSupportFolder.h"

#include <benchmark/benchmark.h>

#include <X11/Xlib.h>

#include <fstream>
#include <functional>
#include <memory>

namespace juce
{
// The framework's own step of its message loop; the library is built without modal loops.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
constexpr int kNodeID = 3;
constexpr int kPacks = 50;
constexpr int kFilesPerPack = 1000;

/** The group's folder with its 50,000 files, written once per run and removed at exit. */
class LargeGroup
{
public:
    static LargeGroup& get (ZRTSubPresetActions& actions)
    {
        static LargeGroup group (actions);
        return group;
    }

    ~LargeGroup() { folder.deleteRecursively(); }

    const juce::String name { "Bench Large Group " + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()) };
    juce::File folder;

private:
    explicit LargeGroup (ZRTSubPresetActions& actions)
    {
        folder = ZRTFolderManager::getSubPresetsFolder (name);

        // One real sub-preset of the node, its text written under every name.
        const auto sample = folder.getChildFile ("sample.xml");
        ZRTSubPresetActions::writeSubPresetFile (actions.getStandardSubPreset (kNodeID, "Sample"), sample);
        const auto text = sample.loadFileAsString().toStdString();
        sample.deleteFile();

        for (int pack = 1; pack <= kPacks; ++pack)
        {
            const auto packFolder = folder.getChildFile ("Pack " + juce::String (pack));
            packFolder.createDirectory();

            for (int index = 1; index <= kFilesPerPack; ++index)
            {
                std::ofstream out (packFolder.getChildFile ("Preset " + juce::String (index) + ".xml").getFullPathName().toStdString(),
                                   std::ios::binary);
                out << text;
            }
        }

        folder.getChildFile ("User").createDirectory();

        // Packs are installed long before they are browsed.
        const auto dayAgo = juce::Time::getCurrentTime() - juce::RelativeTime::days (1);
        folder.setLastModificationTime (dayAgo);
        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findDirectories))
            entry.getFile().setLastModificationTime (dayAgo);
    }
};

struct BarWithLargeGroup
{
    BarWithLargeGroup()
    {
        useTemporarySupportFolder();
        processor = std::make_unique<PellixAudioProcessor>();
        group = &LargeGroup::get (*processor->getPresetManagerInterface()->getSubPresetActions());
        bar = std::make_unique<ZRTEffectPanelPresetBar> (
            processor.get(),
            ZRTEffectPanelPresetBar::PanelInfo { [] { return kNodeID; }, [name = group->name] { return name; } },
            ZRTFXGlobalOptionsConfig {});
        bar->setBounds (0, 1, 746, 26);
    }

    std::unique_ptr<PellixAudioProcessor> processor;
    LargeGroup* group = nullptr;
    std::unique_ptr<ZRTEffectPanelPresetBar> bar;
};

/** Measures `step` on a bar whose group was listed once before (argument 1), or on a new one in
    every iteration (argument 0), as the first click after the editor opens meets it. The step is
    given the state while it is measured, null before. */
template <typename Step>
void measure (benchmark::State& state, Step step, std::function<void (BarWithLargeGroup&)> prepare = {})
{
    const auto makeRig = [&]
    {
        auto rig = std::make_unique<BarWithLargeGroup>();
        if (prepare)
            prepare (*rig);
        return rig;
    };

    const bool listedBefore = state.range (0) != 0;
    auto rig = makeRig();

    if (listedBefore)
        step (*rig, nullptr);

    for (auto _ : state)
    {
        if (! listedBefore)
        {
            state.PauseTiming();
            rig.reset();
            rig = makeRig();
            state.ResumeTiming();
        }

        step (*rig, &state);
    }
}

void SubPresetArrowStep (benchmark::State& state)
{
    measure (state, [] (BarWithLargeGroup& rig, benchmark::State*) { rig.bar->navigateSubPreset (+1); });
}
BENCHMARK (SubPresetArrowStep)->ArgName ("listedBefore")->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);

void SubPresetArrowStepAfterChange (benchmark::State& state)
{
    BarWithLargeGroup rig;
    const auto added = rig.group->folder.getChildFile ("Pack " + juce::String (kPacks)).getChildFile ("Added.xml");
    const auto sample = rig.group->folder.getChildFile ("Pack 1").getChildFile ("Preset 1.xml");
    rig.bar->navigateSubPreset (+1);

    for (auto _ : state)
    {
        state.PauseTiming();
        if (added.existsAsFile())
            added.deleteFile();
        else
            sample.copyFileTo (added);
        state.ResumeTiming();

        rig.bar->navigateSubPreset (+1);
    }

    added.deleteFile();
}
BENCHMARK (SubPresetArrowStepAfterChange)->Unit (benchmark::kMillisecond);

void SubPresetBrowseMenuBuild (benchmark::State& state)
{
    measure (state, [] (BarWithLargeGroup& rig, benchmark::State*)
             {
                 auto browse = rig.bar->buildBrowseMenu();
                 benchmark::DoNotOptimize (browse.files.size());
             });
}
BENCHMARK (SubPresetBrowseMenuBuild)->ArgName ("listedBefore")->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);

// Not a JUCE application: Xlib's default handler would end the process on the errors a bare
// virtual display gives for the framework's window properties, which a host ignores.
int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}

void SubPresetBrowseMenuOpen (benchmark::State& state)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        state.SkipWithError ("no display: run under xvfb-run");
        return;
    }

    XSetErrorHandler (ignoreXError);

    const auto onDisplay = [] (BarWithLargeGroup& rig)
    {
        rig.bar->addToDesktop (0);
        rig.bar->setVisible (true);
    };

    measure (state, [] (BarWithLargeGroup& rig, benchmark::State* running)
             {
                 // What the click on the name does; the menu's window is on the display when it
                 // returns.
                 rig.bar->showBrowseMenu();

                 if (running != nullptr)
                     running->PauseTiming();

                 const auto opened = juce::PopupMenu::dismissAllActiveMenus();
                 while (juce::dispatchNextMessageOnSystemQueue (true))
                     ;

                 if (running != nullptr)
                 {
                     if (opened)
                         running->ResumeTiming();
                     else
                         running->SkipWithError ("the menu did not open");
                 }
             },
             onDisplay);
}
BENCHMARK (SubPresetBrowseMenuOpen)->ArgName ("listedBefore")->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
} // namespace
