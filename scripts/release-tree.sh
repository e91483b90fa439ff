# The Release tree's configuration, shared by the main job (scripts/run.sh) and the test command
# (scripts/test.sh): both configure build/release alike, so that the test command reuses the
# plug-ins the main job built instead of compiling them again. Sourced, not run.
RELEASE_TREE=build/release
RELEASE_TREE_OPTIONS=(-DCMAKE_BUILD_TYPE=Release -DPELLIX_UNITY=ON)
