#include "core/SafeFileWriter.h"

namespace
{
constexpr size_t copyChunkBytes = 65536;
constexpr int maximumFileNameBytes = 255;

/** A hidden file beside the target that does not exist yet: "." + name + "_temp" + hex + extension,
    the name shortened so that a target of the longest legal name still gets a legal temporary. */
juce::File makeTemporaryFor (const juce::File& target)
{
    const auto extension = target.getFileExtension();
    auto base = target.getFileNameWithoutExtension();
    juce::Random random;
    for (;;)
    {
        const auto suffix = "_temp" + juce::String::toHexString (random.nextInt());
        const auto spare = maximumFileNameBytes - 1 - (int) (suffix + extension).getNumBytesAsUTF8();
        while (base.isNotEmpty() && (int) base.getNumBytesAsUTF8() > spare)
            base = base.dropLastCharacters (1);

        const auto candidate = target.getSiblingFile ("." + base + suffix + extension);
        if (! candidate.exists())
            return candidate;
    }
}
} // namespace

bool SafeFileWriter::writeThroughTemporary (const juce::File& target, const Writer& write, juce::int64 expectedBytes)
{
    if (target == juce::File() || target.isDirectory())
        return false;

    // The temporary is deleted with this object unless it has been renamed over the target.
    const juce::TemporaryFile temporary (target, makeTemporaryFor (target));
    {
        // No buffer: every write reaches the file at once, so a short write (a full disk, a size
        // limit) shows in its result instead of vanishing in a flush whose result JUCE drops.
        juce::FileOutputStream out (temporary.getFile(), 0);
        if (! out.openedOk() || ! out.setPosition (0) || ! out.truncate().wasOk())
            return false;

        if (! write (out))
            return false;

        out.flush();    // also syncs the file to the disk
        if (out.getStatus().failed())
            return false;
    }

    if (temporary.getFile().getSize() != expectedBytes)
        return false;

    return temporary.overwriteTargetFileWithTemporary();
}

bool SafeFileWriter::writeData (const juce::File& target, const void* data, size_t numBytes)
{
    return writeThroughTemporary (target, [data, numBytes] (juce::FileOutputStream& out) {
        auto* bytes = static_cast<const char*> (data);
        for (size_t done = 0; done < numBytes;)
        {
            const auto chunk = juce::jmin (copyChunkBytes, numBytes - done);
            if (! out.write (bytes + done, chunk))
                return false;
            done += chunk;
        }
        return true;
    }, (juce::int64) numBytes);
}

bool SafeFileWriter::writeText (const juce::File& target, const juce::String& text, const char* lineEnd)
{
    juce::MemoryOutputStream encoded;
    encoded.writeText (text, false, false, lineEnd);
    return writeData (target, encoded.getData(), encoded.getDataSize());
}

bool SafeFileWriter::writeFromStream (const juce::File& target, juce::InputStream& source, juce::int64 expectedBytes)
{
    if (expectedBytes < 0)
        return false;

    return writeThroughTemporary (target, [&source, expectedBytes] (juce::FileOutputStream& out) {
        juce::HeapBlock<char> buffer (copyChunkBytes);
        juce::int64 done = 0;
        while (done < expectedBytes)
        {
            const auto wanted = (int) juce::jmin ((juce::int64) copyChunkBytes, expectedBytes - done);
            const auto got = source.read (buffer.get(), wanted);
            if (got <= 0 || ! out.write (buffer.get(), (size_t) got))
                return false;
            done += got;
        }
        // A stream that still has bytes is not the size it claims.
        char extra = 0;
        return source.read (&extra, 1) <= 0;
    }, expectedBytes);
}
