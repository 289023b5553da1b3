#pragma once

/** A direct-form-I biquad with the audio-equalizer cookbook's designs, for the voices and the
    shared sources. The designs take the corner in Hz and the rate; a corner at or above
    0.49 x rate is moved to 0.49 x rate so that low host rates (where a voice's fixed corners pass
    the Nyquist frequency) still give a stable, finite filter.

    Audio thread: process per sample. The designs run in setters and in prepare. */
class Biquad
{
public:
    /** Highest corner a design keeps, as a fraction of the rate. */
    static constexpr double maximumCornerRatio = 0.49;

    struct Coefficients
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    };

    /** Cookbook low-pass; alphaScale is 1 / (2 Q) (alpha = sin w x alphaScale). */
    static Coefficients lowPass (double cornerHz, double rate, double alphaScale) noexcept;
    /** Cookbook high-pass; alphaScale is 1 / (2 Q). */
    static Coefficients highPass (double cornerHz, double rate, double alphaScale) noexcept;
    /** Cookbook band-pass with a constant 0 dB peak; alphaScale is 1 / (2 Q). */
    static Coefficients bandPass (double centreHz, double rate, double alphaScale) noexcept;
    /** The angular frequency 2 pi f / rate with f limited to maximumCornerRatio x rate. */
    static double limitedAngle (double cornerHz, double rate) noexcept;

    void setCoefficients (const Coefficients& c) noexcept { coefficients = c; }
    const Coefficients& getCoefficients() const noexcept { return coefficients; }

    double process (const double x) noexcept
    {
        const auto& c = coefficients;
        const double y = c.b0 * x + c.b1 * x1 + c.b2 * x2 - c.a1 * y1 - c.a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

    void clear() noexcept { x1 = x2 = y1 = y2 = 0.0; }
    /** Takes another section's history (not its coefficients). */
    void takeHistoryFrom (const Biquad& other) noexcept
    {
        x1 = other.x1;
        x2 = other.x2;
        y1 = other.y1;
        y2 = other.y2;
    }

private:
    Coefficients coefficients;
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
};
