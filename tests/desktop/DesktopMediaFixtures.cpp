// The generated test videos, built into this test program too.
#include "tests/media/MediaFixtures.cpp"
