#pragma once

// A model loaded from a file. The model data itself is not read yet: a
// model opens its file through the file system and closes it again, and
// stays empty.
class MVRModel {
public:
    // An empty model, loaded from the path when the path is not null.
    explicit MVRModel(const char* pPath);
    virtual ~MVRModel();

    MVRModel(const MVRModel&) = delete;
    MVRModel& operator=(const MVRModel&) = delete;

    // Fills the model from the file at the path.
    static void LoadModel(MVRModel* pModel, const char* pPath);
};
