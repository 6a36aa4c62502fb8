// A kit object with children: z-order, ownership, hit test and recursive flags.
#pragma once

#include <kit/GUIObject.h>

#include <vector>

class HALYARD_KIT_EXPORT CGUICompositeObject : public CGUIObject
{
public:
    using CGUIObject::CGUIObject;
    // Deletes every child.
    ~CGUICompositeObject() override;

    bool IsCompositeObject() const override { return true; }

    // Takes ownership and puts the object on top of the z-order (the end of the list); an object
    // of another parent is moved here. False for null, this object or one of its ancestors.
    virtual bool AddObject(CGUIObject* object);
    // Detaches without deleting; the caller owns the object afterwards. False when not a child.
    virtual bool RemoveObject(CGUIObject* object);
    // Deletes every child, topmost first.
    virtual void RemoveAllObjects();

    size_t GetNumberOfChildren() const { return m_Children.size(); }
    // In z-order: 0 is drawn first (the bottom).
    CGUIObject* GetChild(size_t index) const
    {
        return index < m_Children.size() ? m_Children[index] : nullptr;
    }
    // -1 when not a child.
    int GetChildIndex(const CGUIObject* object) const;
    CGUIObject* GetObjectByID(ObjectHandle_t id, bool recursive = true) const;
    bool IsAncestorOf(const CGUIObject* object) const;

    bool BringObjectToTop(CGUIObject* object);
    bool SendObjectToBottom(CGUIObject* object);

    // Sets the disabled flag on this object and every descendant.
    void SetDisabledRecursive(bool disabled);
    // Tells every descendant that this object's visibility changed.
    void NotifyChildrenOfVisibility(bool invisible);

    CGUIObject* HitTest(eC_Value absX, eC_Value absY) override;

private:
    friend class CGUIObject;
    // Takes the object out of the list and clears its parent; no invalidation.
    void DetachChild(CGUIObject* object);

    std::vector<CGUIObject*> m_Children;
};
