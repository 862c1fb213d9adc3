#include "frontend/LoadingRoutine.h"

namespace game {

eng::Routine loadingcircles(std::string sceneName, eng::Ref<eng::GameObject> spinner) {
    std::shared_ptr<eng::AsyncOperation> load = eng::engine().loadSceneAsync(sceneName);
    load->allowSceneActivation = false;
    for (;;) {
        // A name that is not part of the game reports done at once (the engine logs it).
        if (load->isDone()) co_return;
        if (eng::GameObject* s = spinner.get())
            s->transform().rotate(eng::vec3(0, 0, -1), kSpinnerDegreesPerFrame, eng::Space::Self);
        // Exactly the held value: the engine stops a held load there, and nothing else reads 0.9.
        if (load->progress() == kHeldLoadProgress) load->allowSceneActivation = true;
        co_await eng::NextFrame{};
    }
}

}  // namespace game
