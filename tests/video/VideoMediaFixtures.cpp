// The media tests' videos, made at test time, for the video tests too (one copy per test program).
#include "tests/media/MediaFixtures.cpp"
