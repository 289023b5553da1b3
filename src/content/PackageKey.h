#pragma once

/** The public half of the key that signs this build's packages, "exponent,modulus" in
    hexadecimal. The build generates its definition from the key folder (the private half never
    enters the sources, a bundle or a log). */
const char* getEmbeddedPackagePublicKey();
