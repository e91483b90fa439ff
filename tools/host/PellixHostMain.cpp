// pellix-host: a small command-line host that loads a built plug-in bundle through JUCE's
// hosting classes, lists and sets its parameters, renders audio through it and checks that its
// state survives a round trip into a second instance.
#include "host/DisplayCapture.h"
#include "host/HostSignals.h"
#include "host/PluginHostSession.h"
#include "shell/samples/ZRTGlobalFormatManager.h"
#include "shell/samples/ZRTInMemorySample.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <iostream>

namespace juce
{
// JUCE's Linux message loop step; public in the library, though not declared in a header.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

using namespace pellix::host;

namespace
{
// Printed as it stands for --help or -h, and also when no argument is given; the defaults it names
// are those of Options and run.
constexpr const char* kUsage = R"(usage: pellix-host BUNDLE [options]

BUNDLE is a built .vst3 or .lv2 bundle.

  --list                 list the parameters (index, id, name, value, text)
  --set KEY=VALUE        set a parameter to a normalised value 0..1 (repeatable)
  --set-text KEY=TEXT    set a parameter from its text, e.g. "Mix=50" (repeatable)
                         KEY is a parameter id, name or index
  --input FILE           render an audio file (WAV, AIFF, FLAC, Ogg, MP3 or scrambled sample)
  --signal KIND[:N]      render a generated signal: sine[:Hz] (default sine:440), noise[:seed],
                         impulse, sweep, silence
  --seconds S            length of a generated signal (default 2)
  --rate HZ              sample rate (default: the input file's, else 48000); a file at another
                         rate is converted first
  --block N              block size handed to the plug-in (default 512)
  --mono                 feed a mono main input (default stereo)
  --bypass               process through the host's bypass
  --output FILE          write the output as a 24-bit WAV file
  --state-check          save the state, restore it into a second instance and compare
  --idle S               then keep the plug-in loaded and run the message loop for S seconds
                         (at most 600), so its timers and deferred work run as in a host
  --screenshot FILE.png  open the plug-in's editor in a window and save what the screen shows
                         of it as PNG; without a DISPLAY a virtual one (Xvfb) is started
  --verbose              also print the X errors the editor's window causes and the host
                         ignores (e.g. atoms a display without a window manager lacks)
  --help                 this text
)";

// Process exit codes returned from main; a parameter that cannot be set also counts as a usage
// error, and a virtual display that cannot start counts as a load error.
enum ExitCode { kOk = 0, kUsageError = 1, kLoadError = 2, kRenderError = 3, kStateMismatch = 4 };

struct Options
{
    juce::File bundle;
    bool list = false;
    // The maps hold the last value given for each key, while the order arrays keep the keys in
    // command-line order so applyParameters can apply them in that order.
    juce::StringPairArray values, texts;
    juce::StringArray valueOrder, textOrder;
    juce::File input;
    SignalSpec signal;
    double seconds = 2.0;
    // Zero means no rate was asked for: run then uses the input file's rate, else 48000.
    double rate = 0.0;
    int block = 512;
    bool mono = false;
    bool bypass = false;
    juce::File output;
    bool stateCheck = false;
    // Set by --input, --signal and --output; audio is rendered only when it is set.
    bool render = false;
    juce::File screenshot;
    bool verbose = false;
    // Already limited to 0..600 by the parser; zero skips the idle run.
    double idleSeconds = 0.0;
};

// Prints to stderr with the program's prefix and hands the code back, so callers can write return
// fail (...).
int fail (int code, const juce::String& message)
{
    std::cerr << "pellix-host: " << message << std::endl;
    return code;
}

// Splits at the first '=', so "A=B=C" gives key "A" and value "B=C", both trimmed; false without
// '=' or with an empty key, while an empty value passes here.
bool splitAssignment (const juce::String& text, juce::String& key, juce::String& value)
{
    if (! text.contains ("="))
        return false;
    key = text.upToFirstOccurrenceOf ("=", false, false).trim();
    value = text.fromFirstOccurrenceOf ("=", false, false).trim();
    return key.isNotEmpty();
}

bool parseArguments (const juce::StringArray& args, Options& options, juce::String& error)
{
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        // Takes the option's value from the next argument and moves i past it, so that value is
        // never read again as an option; at the end of the list it sets error and fails.
        auto next = [&] (juce::String& out) {
            if (i + 1 >= args.size())
            {
                error = arg + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        juce::String value, key, assigned;

        if (arg == "--list") options.list = true;
        else if (arg == "--mono") options.mono = true;
        else if (arg == "--bypass") options.bypass = true;
        else if (arg == "--verbose") options.verbose = true;
        else if (arg == "--state-check") options.stateCheck = true;
        else if (arg == "--set" || arg == "--set-text")
        {
            if (! next (value)) return false;
            if (! splitAssignment (value, key, assigned))
            {
                error = arg + " takes KEY=VALUE, not \"" + value + "\"";
                return false;
            }
            if (arg == "--set")
            {
                // Only digits and dots, so "-0.5" or "1e-3" are rejected; the 0..1 range itself is
                // not checked here.
                if (! assigned.containsOnly ("0123456789.") || assigned.isEmpty())
                {
                    error = "--set takes a normalised number 0..1; use --set-text for texts";
                    return false;
                }
                // A repeated key keeps its latest value in the map but is added to the order
                // again, so it is applied once per occurrence, each time with that latest value.
                options.values.set (key, assigned);
                options.valueOrder.add (key);
            }
            else
            {
                options.texts.set (key, assigned);
                options.textOrder.add (key);
            }
        }
        else if (arg == "--input")
        {
            if (! next (value)) return false;
            // Relative paths resolve against the working directory; an absolute path is kept as
            // given by getChildFile.
            options.input = juce::File::getCurrentWorkingDirectory().getChildFile (value);
            options.render = true;
        }
        else if (arg == "--signal")
        {
            if (! next (value)) return false;
            if (! parseSignalSpec (value, options.signal))
            {
                error = "unknown signal \"" + value + "\"";
                return false;
            }
            options.render = true;
        }
        else if (arg == "--idle")
        {
            if (! next (value)) return false;
            if (! value.containsOnly ("0123456789.") || value.isEmpty())
            {
                error = "--idle takes a number of seconds, not \"" + value + "\"";
                return false;
            }
            // Values above 600 become 600; "0" is accepted and means no idle run.
            options.idleSeconds = juce::jlimit (0.0, 600.0, value.getDoubleValue());
        }
        else if (arg == "--seconds" || arg == "--rate" || arg == "--block")
        {
            if (! next (value)) return false;
            const auto number = value.getDoubleValue();
            // number > 0 rejects zero, and the character check rejects signs and exponents.
            if (! value.containsOnly ("0123456789.") || ! (number > 0.0))
            {
                error = arg + " takes a positive number, not \"" + value + "\"";
                return false;
            }
            // Seconds are capped at 3600, and a block is truncated to an int and kept within
            // 1..65536, so 0.5 becomes 1; the rate is range-checked only after the loop.
            if (arg == "--seconds") options.seconds = juce::jmin (number, 3600.0);
            else if (arg == "--rate") options.rate = number;
            else options.block = juce::jlimit (1, 1 << 16, (int) number);
        }
        else if (arg == "--screenshot")
        {
            if (! next (value)) return false;
            options.screenshot = juce::File::getCurrentWorkingDirectory().getChildFile (value);
            // Only the extension is checked here; the parent directory is created when the file is
            // written.
            if (! options.screenshot.hasFileExtension (".png"))
            {
                error = "--screenshot writes a .png file, not \"" + value + "\"";
                return false;
            }
        }
        else if (arg == "--output")
        {
            if (! next (value)) return false;
            options.output = juce::File::getCurrentWorkingDirectory().getChildFile (value);
            options.render = true;
        }
        else if (arg.startsWith ("--"))
        {
            error = "unknown option " + arg;
            return false;
        }
        else if (options.bundle == juce::File())
        {
            // The first argument that is not an option is the bundle; a second one is an error.
            options.bundle = juce::File::getCurrentWorkingDirectory().getChildFile (arg);
        }
        else
        {
            error = "more than one bundle given";
            return false;
        }
    }

    if (options.bundle == juce::File())
    {
        error = "no bundle given";
        return false;
    }

    // Zero means unset and skips the check; 44100 passes, 4000 fails.
    if (options.rate != 0.0 && (options.rate < 8000.0 || options.rate > 768000.0))
    {
        error = "--rate lies between 8000 and 768000";
        return false;
    }

    return true;
}

void printParameters (juce::AudioPluginInstance& instance)
{
    const auto parameters = PluginHostSession::listParameters (instance);
    std::cout << parameters.size() << " parameters" << std::endl;

    for (const auto& p : parameters)
        std::cout << "  [" << p.index << "] " << p.id << "  \"" << p.name << "\"  value " << juce::String (p.value, 4)
                  << "  text \"" << p.text << "\"" << std::endl;
}

// Normalised values are applied before texts, each group in command-line order, and the first
// failure stops the rest.
bool applyParameters (juce::AudioPluginInstance& instance, const Options& options, juce::String& error)
{
    for (const auto& key : options.valueOrder)
        if (! PluginHostSession::setParameterValue (instance, key, options.values[key].getFloatValue(), error))
            return false;

    for (const auto& key : options.textOrder)
        if (! PluginHostSession::setParameterText (instance, key, options.texts[key], error))
            return false;

    return true;
}

/** The input file, converted to `rate` when one is asked for. */
bool loadInput (const Options& options, double& rate, juce::AudioBuffer<float>& audio, juce::String& error)
{
    ZRTGlobalFormatManager formats;
    ZRTInMemorySample sample (&formats);
    // Any result other than kLoaded is reported with its numeric value.
    const auto result = sample.loadFile (options.input);

    if (result != ZRTSampleBase::kLoaded)
    {
        error = "cannot read " + options.input.getFullPathName() + " (result " + juce::String (result) + ")";
        return false;
    }

    // Converted only when --rate was given; otherwise the file keeps its own rate, which run then
    // uses.
    if (options.rate > 0.0 && ! sample.resampleInternal ((float) options.rate))
    {
        error = "cannot convert the input to " + juce::String (options.rate) + " Hz";
        return false;
    }

    // The rate read back after any conversion, passed out so run prepares the instance at it.
    rate = sample.getSampleRate();
    // The buffer always has two channels, filled from the sample's left and right; --mono later
    // keeps only the first.
    audio.setSize (2, sample.getLength());
    audio.copyFrom (0, 0, sample.getLeft(), sample.getLength());
    audio.copyFrom (1, 0, sample.getRight(), sample.getLength());
    return true;
}

bool writeOutput (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate, juce::String& error)
{
    file.getParentDirectory().createDirectory();
    // The WAV goes to a temporary file and is renamed onto the target only after the whole write,
    // so a failure leaves no partial file there.
    juce::TemporaryFile temporary (file);
    auto stream = temporary.getFile().createOutputStream();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        stream != nullptr ? wav.createWriterFor (stream.get(), rate, (unsigned int) audio.getNumChannels(), 24, {}, 0) : nullptr);

    if (writer == nullptr)
    {
        error = "cannot write " + file.getFullPathName();
        return false;
    }

    // Once the writer is made it owns the stream and deletes it itself, so releasing here stops
    // the unique_ptr from deleting it a second time; when no writer is made, the unique_ptr still
    // frees the stream.
    stream.release();
    const auto written = writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    // Destroying the writer finishes the file and closes the stream before the temporary file
    // replaces the target.
    writer.reset();

    if (! written || ! temporary.overwriteTargetFileWithTemporary())
    {
        error = "cannot write " + file.getFullPathName();
        return false;
    }

    return true;
}

/** Opens the instance's editor in a window of its own, captures it from the screen and writes
    the capture to `file` (a temporary file renamed into place). */
int saveEditorScreenshot (juce::AudioPluginInstance& instance, const juce::File& file)
{
    juce::Image image;
    juce::Rectangle<int> size;

    // Should the window still show nothing (a plug-in's window lost on the display), the editor
    // is closed and opened again.
    for (int attempt = 0; attempt < 5 && (! image.isValid() || looksUnpainted (image)); ++attempt)
    {
        // A new window and a new editor on each of at most five attempts, each waiting up to 5000
        // in showAndCapture.
        EditorWindow window;
        // The raw editor pointer is handed to the window, which owns it from here and deletes it
        // in closeEditor.
        window.setEditor (std::unique_ptr<juce::AudioProcessorEditor> (instance.createEditorIfNeeded()));

        // A missing editor ends the run at once with a render error, without another attempt.
        if (window.getEditor() == nullptr)
            return fail (kRenderError, "the plug-in has no editor");

        image = showAndCapture (window, 5000);
        // Read before closeEditor, which deletes the editor.
        size = window.getEditor()->getBounds();
        window.closeEditor();
    }

    // After the last attempt a valid but still black capture is saved all the same; only an
    // invalid one fails.
    if (! image.isValid())
        return fail (kRenderError, "the editor could not be captured from the display");

    // The PNG is encoded into memory, written to a temporary file and then renamed, so the target
    // is only ever replaced by a complete file.
    juce::MemoryOutputStream png;
    file.getParentDirectory().createDirectory();
    juce::TemporaryFile temporary (file);

    if (! juce::PNGImageFormat().writeImageToStream (image, png)
        || ! temporary.getFile().replaceWithData (png.getData(), png.getDataSize())
        || ! temporary.overwriteTargetFileWithTemporary())
        return fail (kRenderError, "cannot write " + file.getFullPathName());

    std::cout << "screenshot of the editor (" << size.getWidth() << " x " << size.getHeight() << "): "
              << file.getFullPathName() << std::endl;
    return kOk;
}

int runStateCheck (PluginHostSession& session, juce::AudioPluginInstance& first, const juce::PluginDescription& description,
                   double rate, int block)
{
    // The first instance's state after the parameters were applied and any render or screenshot
    // ran.
    const auto state = PluginHostSession::saveState (first);
    juce::String error;
    // The second instance is made from the same description, rate and block size as the first.
    auto second = session.createInstance (description, rate, block, error);

    if (second == nullptr)
        return fail (kLoadError, "second instance: " + error);

    PluginHostSession::restoreState (*second, state);
    const auto a = PluginHostSession::listParameters (first);
    const auto b = PluginHostSession::listParameters (*second);
    // A difference in parameter count counts as one mismatch; the parameters are then compared by
    // position up to the shorter list.
    int mismatches = a.size() == b.size() ? 0 : 1;

    for (size_t i = 0; i < juce::jmin (a.size(), b.size()); ++i)
    {
        // A mismatch is a different text or values more than 1e-4 apart, e.g. 0.5000 against
        // 0.5002.
        if (a[i].text != b[i].text || std::abs (a[i].value - b[i].value) > 1.0e-4f)
        {
            std::cout << "  state mismatch: " << a[i].name << " \"" << a[i].text << "\" became \"" << b[i].text << "\"" << std::endl;
            ++mismatches;
        }
    }

    std::cout << "state: " << state.getSize() << " bytes, restored into a second instance: "
              << (mismatches == 0 ? "all parameters equal" : juce::String (mismatches) + " differences") << std::endl;
    return mismatches == 0 ? kOk : kStateMismatch;
}

// Sleeps 5 ms whenever no message was waiting, so idling does not spin, and stops at the first
// check after the deadline.
void runMessageLoopFor (double seconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;

    while (juce::Time::getMillisecondCounterHiRes() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (5);
}

int run (const Options& options)
{
    PluginHostSession session;
    juce::PluginDescription description;
    juce::String error;

    if (! session.findPlugin (options.bundle, description, error))
        return fail (kLoadError, error);

    // 48000 unless --rate was given; loadInput may still replace it with the file's own rate.
    double rate = options.rate > 0.0 ? options.rate : 48000.0;
    juce::AudioBuffer<float> input;

    if (options.input != juce::File())
    {
        if (! loadInput (options, rate, input, error))
            return fail (kLoadError, error);
    }
    else if (options.render)
    {
        // The length is seconds times rate, rounded: 2 seconds at 48000 gives 96000 samples,
        // always in two channels.
        input = makeSignal (options.signal, 2, (int) std::lround (options.seconds * rate), rate);
    }

    // Made only after the rate is settled, so the instance is prepared at the rate of the audio it
    // will process.
    auto instance = session.createInstance (description, rate, options.block, error);

    // An empty error from the session is replaced by a general message.
    if (instance == nullptr)
        return fail (kLoadError, error.isNotEmpty() ? error : juce::String ("the plug-in could not be instantiated"));

    std::cout << "loaded " << description.name << " " << description.version << " (" << description.pluginFormatName
              << ") from " << options.bundle.getFullPathName() << std::endl;

    // Parameters are set before listing, rendering, the screenshot and the state check, so all of
    // them see the new values.
    if (! applyParameters (*instance, options, error))
        return fail (kUsageError, error);

    // When nothing else is asked for, listing the parameters is the default action.
    if (options.list || (! options.render && ! options.stateCheck && options.screenshot == juce::File()))
        printParameters (*instance);

    if (options.render)
    {
        RenderOptions renderOptions;
        renderOptions.sampleRate = rate;
        renderOptions.preparedBlockSize = options.block;
        renderOptions.blockSize = options.block;
        renderOptions.numInputChannels = options.mono ? 1 : 2;
        renderOptions.bypassed = options.bypass;

        // A copy, so input keeps both channels; with --mono, setSize keeps the existing first
        // channel and drops the second.
        auto fed = input;
        if (options.mono)
            fed.setSize (1, input.getNumSamples(), true);

        const auto output = PluginHostSession::render (*instance, fed, renderOptions);

        // Any length other than the input's is taken as the plug-in refusing the bus layout.
        if (output.getNumSamples() != input.getNumSamples())
            return fail (kRenderError, "the plug-in refused the bus layout");

        std::cout << "rendered " << input.getNumSamples() << " samples at " << rate << " Hz in blocks of " << options.block
                  << ", latency " << instance->getLatencySamples() << " samples" << std::endl;
        // Measured on what was fed, so with --mono only one input channel is described.
        std::cout << "input:  " << describeLevels (fed) << std::endl;
        std::cout << "output: " << describeLevels (output) << std::endl;

        // Checked before writing, so no file is written from output that holds NaN or infinity.
        if (! isAllFinite (output))
            return fail (kRenderError, "the output holds values that are not finite");

        if (options.output != juce::File())
        {
            if (! writeOutput (options.output, output, rate, error))
                return fail (kRenderError, error);
            std::cout << "wrote " << options.output.getFullPathName() << std::endl;
        }
    }

    // The screenshot comes after rendering and before the state check; if it fails, neither the
    // state check nor the idle run happens.
    if (options.screenshot != juce::File())
        if (const auto result = saveEditorScreenshot (*instance, options.screenshot); result != kOk)
            return result;

    // A state mismatch is kept in result while the idle run still happens, and is returned after
    // it.
    const auto result = options.stateCheck ? runStateCheck (session, *instance, description, rate, options.block) : kOk;

    if (options.idleSeconds > 0.0)
        runMessageLoopFor (options.idleSeconds);

    return result;
}
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    // Help is shown when --help or -h appears anywhere; with no arguments it is shown too, but as
    // a usage error.
    if (args.isEmpty() || args.contains ("--help") || args.contains ("-h"))
    {
        std::cout << kUsage;
        return args.isEmpty() ? kUsageError : kOk;
    }

    Options options;
    juce::String error;

    if (! parseArguments (args, options, error))
        return fail (kUsageError, error + " (see --help)");

    // The framework opens the display when it first needs it: a virtual one must exist by then.
    std::unique_ptr<VirtualDisplay> virtualDisplay;
    // Only a screenshot needs the display, so the X error handler and any virtual display are set
    // up just in that case.
    if (options.screenshot != juce::File())
    {
        tolerateXErrors (options.verbose);

        // An existing DISPLAY is used as it stands; only when none is set is Xvfb started and
        // DISPLAY pointed at it for this process.
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        {
            virtualDisplay = VirtualDisplay::start (error);
            if (virtualDisplay == nullptr)
                return fail (kLoadError, error);
            ::setenv ("DISPLAY", virtualDisplay->getName().toRawUTF8(), 1);
            std::cout << "started a virtual display " << virtualDisplay->getName() << std::endl;
        }
    }

    int result = kOk;
    {
        // The inner scope shuts the framework down while the virtual display still runs; the Xvfb
        // server is stopped only when virtualDisplay is destroyed as main returns.
        juce::ScopedJuceInitialiser_GUI juceInitialiser;
        result = run (options);
    }
    return result;
}
